/*
 * Turns the body of a surface chunk into fields: the padded name first, then tagged sub-chunks
 * until the bytes run out. A known tag picks the member whose own parse decodes the value. The
 * order of sub-chunks matters, because texture settings go to the texture block opened last. A
 * malformed body stops the parse with a reason.
 */
#include "lightwave/LightwaveSurface.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

bool LightwaveTexture::parse(ByteReader bytes) {
    NameValue kind;
    if (!kind.parse(bytes)) return false;
    kindName = kind.text();
    return true;
}

bool LightwaveSurface::parse(ByteReader body) {
    // The name is padded to an even length, terminator included.
    long length = body.stringLength();
    if (length < 0) return fail("surface name has no terminator");
    name.assign(reinterpret_cast<const char*>(body.here()), size_t(length));
    // A body that is only the name may end without the pad byte; that is no fault.
    size_t padded = size_t(length) + 1 + (size_t(length) + 1) % 2;
    // A 4-letter name takes 4 + 1 + 1 = 6 bytes, a 5-letter one 5 + 1 + 0 = 6.
    body.skip(std::min(padded, body.remaining()));

    while (!body.atEnd()) {
        char tag[5];
        uint16_t word;
        if (!body.readTag(tag) || !body.readWord16(word)) return fail("sub-chunk header runs past the chunk");
        // Read as signed, so a stored size of 0x8000 or more turns negative and is refused below.
        int16_t size = int16_t(word);
        ByteReader value(nullptr, 0);
        if (size < 0 || !body.take(size_t(size), value)) return fail("sub-chunk runs past the chunk");

        ChunkValue* target = nullptr;
        if (strcasecmp(tag, "COLR") == 0) {
            target = &colour;
        } else if (strcasecmp(tag, "TRAN") == 0) {
            target = &transparency;
        } else if (strcasecmp(tag, "CTEX") == 0) {
            target = currentTexture = &colourTexture;
        } else if (strcasecmp(tag, "TTEX") == 0) {
            target = currentTexture = &transparencyTexture;
        } else {
            static const char* const textureTags[] = {"TFLG", "TSIZ", "TCTR", "TCLR", "TIMG"};
            int which = -1;
            for (int i = 0; i < 5; ++i)
                if (strcasecmp(tag, textureTags[i]) == 0) which = i;
            if (which < 0) continue;  // a sub-chunk the show does not use
            // Settings that come before any CTEX or TTEX have no block to go to; they are skipped
            // without failing the surface.
            if (!currentTexture) {
                std::printf("current texture is null, but texture def chunk found \n");
                continue;
            }
            ChunkValue* fields[] = {&currentTexture->flags, &currentTexture->size, &currentTexture->centre,
                                    &currentTexture->colour, &currentTexture->imageName};
            target = fields[which];
            if (which == 4) currentTexture->hasImage = 1;
        }
        if (!target->parse(value)) return fail("sub-chunk is too short for its value");
    }
    return true;
}

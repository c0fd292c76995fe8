/*
 * Walks the structure an XM file declares and describes the first place where a declared length
 * reaches past the data. A 64-bit position moves from the header over the patterns to the
 * instruments. Each block's fixed fields are checked to be present before they are read, and its
 * declared end is checked before the walk moves on to the next block.
 */
#include "platform/XmCheck.h"

#include <cstring>

namespace {

uint32_t u16At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32At(const uint8_t* p) { return u16At(p) | u16At(p + 2) << 16; }

constexpr size_t kHeaderSizeOffset = 60;  // the header's size is counted from here
constexpr size_t kPatternCountOffset = 70;
constexpr size_t kInstrumentCountOffset = 72;

std::string missing(const std::string& where, uint64_t end, size_t size) {
    return "the file ends inside " + where + ": " + std::to_string(end - size) + " bytes are missing";
}

}  // namespace

std::string xmShortfall(const uint8_t* data, size_t size) {
    static const char kMagic[] = "Extended Module: ";
    if (size < sizeof kMagic - 1 || std::memcmp(data, kMagic, sizeof kMagic - 1) != 0) return {};
    if (size < kHeaderSizeOffset + 4) return missing("the header", kHeaderSizeOffset + 4, size);
    // 64-bit positions: no declared size can wrap them.
    uint64_t at = kHeaderSizeOffset + uint64_t(u32At(data + kHeaderSizeOffset));
    if (at > size || size < kInstrumentCountOffset + 2) return missing("the header", at, size);
    const uint32_t patterns = u16At(data + kPatternCountOffset);
    const uint32_t instruments = u16At(data + kInstrumentCountOffset);

    for (uint32_t i = 0; i < patterns; ++i) {
        const std::string where = "pattern " + std::to_string(i);
        if (at + 9 > size) return missing(where, at + 9, size);
        // The packed data follows the pattern header: at 336, a header length of 9 and 256 packed
        // bytes give an end of 601.
        const uint64_t end = at + u32At(data + at) + u16At(data + at + 7);
        if (end > size) return missing(where, end, size);
        at = end;
    }
    for (uint32_t i = 0; i < instruments; ++i) {
        const std::string where = "instrument " + std::to_string(i + 1);
        if (at + 29 > size) return missing(where, at + 29, size);
        const uint32_t headerSize = u32At(data + at);
        const uint32_t samples = u16At(data + at + 27);
        // An instrument without samples ends with its header, so the sample header size at offset
        // 29 is not needed.
        if (samples == 0) {
            at += headerSize;
            if (at > size) return missing(where, at, size);
            continue;
        }
        if (at + 33 > size) return missing(where, at + 33, size);
        const uint32_t sampleHeaderSize = u32At(data + at + 29);
        uint64_t sampleHeaders = at + headerSize;
        // All sample headers come before the sample data: a 263-byte instrument header and two
        // 40-byte sample headers put the data 343 bytes after at.
        const uint64_t dataStart = sampleHeaders + uint64_t(samples) * sampleHeaderSize;
        // This must pass before the loop, as it keeps the length fields read there inside the
        // file.
        if (dataStart > size) return missing(where, dataStart, size);
        uint64_t end = dataStart;
        for (uint32_t s = 0; s < samples; ++s, sampleHeaders += sampleHeaderSize) {
            if (sampleHeaderSize < 4) break;  // no length field to read
            end += u32At(data + sampleHeaders);
        }
        if (end > size) return missing("the samples of " + where, end, size);
        at = end;
    }
    return {};
}

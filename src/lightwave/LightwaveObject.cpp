/*
 * Walks an LWOB form held in memory and fills the object's points, polygon records and surfaces.
 * After checking the form header, parse cuts out each chunk as a reader of its own and picks a
 * parser by tag, so a chunk parser cannot read into the next chunk. A parser that returns false
 * ends the walk, and what earlier chunks stored stays. A second PNTS or POLS chunk replaces the
 * first, while SURF chunks add up.
 */
#include "lightwave/LightwaveObject.h"

#include <cstdio>
#include <cstring>

#include "core/DataDamage.h"
#include "core/DataPath.h"

LightwaveObject::~LightwaveObject() { std::printf("deleted a lightwave object \n"); }

// Returns false on every call so that a parser can report and fail in one statement; a later
// message replaces the stored one.
bool LightwaveObject::fault(const std::string& why) {
    fault_ = why;
    // The message can hold a tag taken from the file, so it goes in as an argument, never as the
    // format.
    reportDamagedData(source_.c_str(), "%s", why.c_str());
    return false;
}

bool LightwaveObject::parse(const uint8_t* data, size_t size) {
    ByteReader file(data, size);
    char tag[5];
    uint32_t formSize;
    if (!file.readTag(tag) || std::strcmp(tag, "FORM") != 0) return fault("not an IFF FORM");
    if (!file.readWord32(formSize) || !file.readTag(tag) || std::strcmp(tag, "LWOB") != 0)
        return fault("not an LWOB object (form type is not LWOB)");
    // The size counts the four-byte type tag, so this check keeps the subtraction below from
    // wrapping round.
    if (formSize < 4) return fault("FORM size " + std::to_string(formSize) + " is too small");

    // The chunks fill the FORM after its type tag. A file cut short is walked as far as it goes.
    size_t declared = size_t(formSize) - 4;
    bool truncated = declared > file.remaining();
    ByteReader chunks(file.here(), truncated ? file.remaining() : declared);

    while (!chunks.atEnd()) {
        uint32_t chunkSize;
        // Offset from the start of the data: the 12 bytes are the FORM tag, its size and the type
        // tag.
        size_t at = 12 + chunks.position();
        if (!chunks.readTag(tag) || !chunks.readWord32(chunkSize))
            return fault("chunk sizes do not add up: " + std::to_string(chunks.remaining()) +
                         " stray bytes at offset " + std::to_string(at));
        ByteReader body(nullptr, 0);
        if (!chunks.take(chunkSize, body))
            return fault(std::string("chunk ") + tag + " at offset " + std::to_string(at) +
                         " runs past the end of the " + (truncated ? "file" : "FORM"));

        bool ok = true;
        if (std::strcmp(tag, "PNTS") == 0) ok = parsePoints(body);
        else if (std::strcmp(tag, "POLS") == 0) ok = parsePolygons(body);
        else if (std::strcmp(tag, "SURF") == 0) ok = parseSurface(body);
        // SRFS (surface names are taken from SURF itself) and every other chunk are skipped.
        if (!ok) return false;
    }
    // Reached when the data stops exactly between two chunks: all of them are kept, yet the parse
    // still fails.
    if (truncated) return fault("file ends before the end of its FORM");
    return true;
}

bool LightwaveObject::parsePoints(ByteReader body) {
    // Twelve bytes make one point and a remainder is ignored: 30 bytes give 2 points.
    size_t count = body.remaining() / 12;
    std::printf("found %i vertices \n", int(count));
    vertices_.assign(count, Vertex());
    for (Vertex& v : vertices_) {
        float x = 0, y = 0, z = 0;  // always read: count * 12 bytes are there
        body.readFloat(x);
        body.readFloat(y);
        body.readFloat(z);
        v.position = Vector(x, y, z);
    }
    return true;
}

bool LightwaveObject::parsePolygons(ByteReader body) {
    polygons_.clear();
    polygons_.reserve(body.remaining() / 6);
    while (!body.atEnd()) {
        auto polygon = std::make_unique<LightwavePolygon>();
        if (!polygon->parse(body))
            return fault("polygon record " + std::to_string(polygons_.size()) +
                         " runs past the end of its POLS chunk");
        // The step depends on the corner count just parsed, so it must follow a successful parse.
        body.skip(LightwavePolygon::recordSize(polygon->vertexCount()));
        polygons_.push_back(std::move(polygon));
    }
    return true;
}

bool LightwaveObject::parseSurface(ByteReader body) {
    if (surfaceCount_ == kMaxSurfaces) {
        // The result of fault is dropped on purpose: the message is given once and the walk goes
        // on.
        if (!toldSurfacesDropped_) fault("more than 32 SURF chunks: the further surfaces are dropped");
        toldSurfacesDropped_ = true;
        return true;
    }
    auto surface = std::make_unique<LightwaveSurface>();
    if (!surface->parse(body))
        return fault("SURF chunk " + std::to_string(surfaceCount_) + ": " + surface->fault());
    // A texture picture is looked up in the data folder and nowhere else: a name that leaves
    // it is dropped, and the surface keeps its texture mode with a black picture.
    for (LightwaveTexture* texture : {&surface->colourTexture, &surface->transparencyTexture}) {
        if (!texture->hasImage || staysInsideDataFolder(texture->imageName.text())) continue;
        reportDamagedData(source_.c_str(), "surface \"%s\": TIMG \"%s\" leaves the data folder; not loaded", surface->name.c_str(), texture->imageName.text());
        texture->imageName.clear();
    }
    // File order matters: createMesh looks up a polygon's surface number n at index n - 1.
    surfaces_[surfaceCount_++] = std::move(surface);
    return true;
}

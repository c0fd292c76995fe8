/*
 * Serialises a mesh into a big-endian LWOB object in memory. Each chunk's body is built in its own
 * sink first, because the size precedes the data; finished chunks are appended to the form, which
 * is wrapped last. The mesh is checked before anything is written.
 */
#include "assets/formats/LwoWriter.h"

#include <cstring>
#include <string>

namespace assets {

namespace {

struct ByteSink {
    std::vector<uint8_t> bytes;

    void u8(uint8_t v) { bytes.push_back(v); }
    // High byte first, whatever the host's order: 0x1234 becomes 12 34. u32 and f32 build on this.
    void u16(uint16_t v) {
        u8(uint8_t(v >> 8));
        u8(uint8_t(v));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
    }
    void f32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    // NUL-terminated, padded with a second NUL to even length.
    void name(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        u8(0);
        // The terminator counts towards the length: "boll" takes 5 bytes and gets a second NUL,
        // "abc" takes 4 and gets none.
        if ((s.size() + 1) % 2) u8(0);
    }
    void vec(Vec3 v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void append(const ByteSink& other) { bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end()); }
};

// The size counts the body alone, not the 8 bytes of tag and size.
void chunk(ByteSink& out, const char* tag, const ByteSink& body) {
    out.tag(tag);
    out.u32(uint32_t(body.bytes.size()));
    out.append(body);
}

// Same layout as chunk but with a 16-bit size, as used inside SURF.
void subChunk(ByteSink& out, const char* tag, const ByteSink& body) {
    out.tag(tag);
    out.u16(uint16_t(body.bytes.size()));
    out.append(body);
}

ByteSink surfaceBody(const Surface& s) {
    ByteSink body, sub;
    body.name(s.name);
    sub.u8(s.red);
    sub.u8(s.green);
    sub.u8(s.blue);
    sub.u8(0);
    subChunk(body, "COLR", sub);
    if (s.textured) {
        // sub is reused, so it must be emptied before each sub-chunk or the earlier bytes would be
        // repeated.
        sub = {};
        sub.name("Planar Image Map");
        subChunk(body, "CTEX", sub);
        sub = {};
        // The axis index becomes a single flag bit: axis 2 is written as 4.
        sub.u16(uint16_t(1u << s.map.axis));
        subChunk(body, "TFLG", sub);
        sub = {};
        sub.vec(s.map.size);
        subChunk(body, "TSIZ", sub);
        sub = {};
        sub.vec(s.map.centre);
        subChunk(body, "TCTR", sub);
        sub = {};
        sub.name(s.map.image);
        subChunk(body, "TIMG", sub);
    }
    return body;
}

}  // namespace

std::vector<uint8_t> encodeLwo(const Mesh& mesh) {
    if (mesh.points.size() > 65535) throw std::invalid_argument("LWOB holds at most 65535 points");
    if (mesh.surfaces.empty()) throw std::invalid_argument("an object needs at least one surface");
    // The index checks also reject any triangle in a mesh without points.
    for (const Triangle& t : mesh.triangles) {
        if (t.a >= mesh.points.size() || t.b >= mesh.points.size() || t.c >= mesh.points.size())
            throw std::invalid_argument("a triangle names a missing point");
        if (t.surface >= mesh.surfaces.size())
            throw std::invalid_argument("a triangle names a missing surface");
    }

    ByteSink form, body;
    form.tag("LWOB");

    for (const Vec3& p : mesh.points) body.vec(p);
    chunk(form, "PNTS", body);

    body = {};
    // The order of names here defines the surface numbers that POLS refers to.
    for (const Surface& s : mesh.surfaces) body.name(s.name);
    chunk(form, "SRFS", body);

    body = {};
    for (const Triangle& t : mesh.triangles) {
        // Ten bytes per triangle: the corner count, three point indices and the surface number.
        body.u16(3);
        body.u16(t.a);
        body.u16(t.b);
        body.u16(t.c);
        // Surface numbers in the file start at 1, so surfaces[0] is written as 1.
        body.u16(uint16_t(t.surface + 1));
    }
    chunk(form, "POLS", body);

    for (const Surface& s : mesh.surfaces) chunk(form, "SURF", surfaceBody(s));

    ByteSink file;
    // form already begins with the LWOB tag, so the FORM size includes those 4 bytes.
    chunk(file, "FORM", form);
    return file.bytes;
}

}  // namespace assets

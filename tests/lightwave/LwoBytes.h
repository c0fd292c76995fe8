#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Builds LWOB files byte by byte, so that each test shows exactly the structure it is about.
class Bytes {
public:
    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
    Bytes& f32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    Bytes& tag(const char* t) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(t[i]));
        return *this;
    }
    // The string, its terminator, and a pad byte when that makes an odd length.
    Bytes& name(const std::string& s) {
        data.insert(data.end(), s.begin(), s.end());
        u8(0);
        if ((s.size() + 1) % 2) u8(0);
        return *this;
    }
    Bytes& raw(const Bytes& b) {
        data.insert(data.end(), b.data.begin(), b.data.end());
        return *this;
    }
    // A chunk with a 32-bit size (FORM level) or a sub-chunk with a 16-bit size (inside SURF).
    Bytes& chunk(const char* t, const Bytes& body) { return tag(t).u32(uint32_t(body.size())).raw(body); }
    Bytes& sub(const char* t, const Bytes& body) { return tag(t).u16(uint16_t(body.size())).raw(body); }

    size_t size() const { return data.size(); }
    std::vector<uint8_t> data;
};

// FORM LWOB around the given chunks, with the size field that matches them.
inline Bytes lwob(const Bytes& chunks) {
    Bytes form;
    form.tag("FORM").u32(uint32_t(chunks.size() + 4)).tag("LWOB").raw(chunks);
    return form;
}

inline Bytes points(std::initializer_list<float> xyz) {
    Bytes b;
    for (float f : xyz) b.f32(f);
    return b;
}

// One polygon record per entry: the corner indices, then the surface number.
inline Bytes polygons(std::initializer_list<std::initializer_list<int>> records, int surface = 1) {
    Bytes b;
    for (auto& r : records) {
        b.u16(uint16_t(r.size()));
        for (int i : r) b.u16(uint16_t(i));
        b.u16(uint16_t(surface));
    }
    return b;
}

#pragma once
#include <cstdint>
#include <string>

#include "engine/Vector.h"
#include "core/ByteReader.h"

// Everything parsed out of an LWO chunk is a ChunkValue. parse reads the value from the start
// of the bytes it is given; it returns false when those bytes are too short for the value (or a
// string has no terminator), and then leaves the value as it was.
class ChunkValue {
public:
    virtual ~ChunkValue() = default;
    virtual bool parse(ByteReader bytes) { return true; }
};

// A NUL-terminated string, copied whole whatever its length.
class NameValue : public ChunkValue {
public:
    bool parse(ByteReader bytes) override;
    const char* text() const { return text_.c_str(); }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

class WordValue : public ChunkValue {
public:
    bool parse(ByteReader bytes) override { return bytes.readWord16(word); }
    uint16_t word = 0;
};

// Three bytes red, green, blue packed as 0x00RRGGBB.
class RgbValue : public ChunkValue {
public:
    bool parse(ByteReader bytes) override;
    uint32_t rgb = 0;
};

// Three big-endian floats x, y, z.
class VectorValue : public ChunkValue {
public:
    bool parse(ByteReader bytes) override;
    Vector vector{0.0, 0.0, 0.0};
};

// A sub-chunk that is recognised but whose value nothing uses.
class IgnoredValue : public ChunkValue {
public:
    Vector vector{0.0, 0.0, 0.0};
};

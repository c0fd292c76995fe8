#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// LightWave object files are big-endian IFF and PCX headers little-endian. These routines and
// ByteReader's little-endian reads are the only places that know a byte order; everything else
// reads through ByteReader, which checks the length first.

inline uint32_t readWord32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint16_t readWord16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The four bytes of a big-endian IEEE single, reversed into the native (little-endian) float.
inline float swapFloat(const uint8_t* p) {
    uint32_t bits = readWord32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A window onto bytes held in memory. Every read first checks that it stays inside the window,
// so a size field in a file can never make a parser step past the bytes it was given.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }
    const uint8_t* here() const { return data_ + pos_; }
    bool atEnd() const { return pos_ == size_; }

    bool skip(size_t n) {
        if (n > remaining()) return false;
        pos_ += n;
        return true;
    }
    bool readWord32(uint32_t& out) {
        if (remaining() < 4) return false;
        out = ::readWord32(here());
        pos_ += 4;
        return true;
    }
    bool readWord16(uint16_t& out) {
        if (remaining() < 2) return false;
        out = ::readWord16(here());
        pos_ += 2;
        return true;
    }
    bool readByte(uint8_t& out) {
        if (remaining() < 1) return false;
        out = *here();
        ++pos_;
        return true;
    }
    // For tests; the PCX header is read at fixed offsets with le16At.
    bool readLe16(uint16_t& out) {
        if (!le16At(pos_, out)) return false;
        pos_ += 2;
        return true;
    }
    // Reads at an offset from the window's start, without moving.
    bool byteAt(size_t at, uint8_t& out) const {
        if (at >= size_) return false;
        out = data_[at];
        return true;
    }
    bool le16At(size_t at, uint16_t& out) const {
        if (at >= size_ || size_ - at < 2) return false;
        out = uint16_t(data_[at] | data_[at + 1] << 8);
        return true;
    }
    bool readFloat(float& out) {
        if (remaining() < 4) return false;
        out = swapFloat(here());
        pos_ += 4;
        return true;
    }
    // Four tag characters, NUL-terminated into tag.
    bool readTag(char tag[5]) {
        if (remaining() < 4) return false;
        std::memcpy(tag, here(), 4);
        tag[4] = '\0';
        pos_ += 4;
        return true;
    }
    // The next n bytes as a reader of their own; this reader moves past them.
    bool take(size_t n, ByteReader& out) {
        if (n > remaining()) return false;
        out = ByteReader(here(), n);
        pos_ += n;
        return true;
    }
    // Length of the NUL-terminated string starting here, or -1 when no terminator lies inside.
    long stringLength() const {
        const void* nul = std::memchr(here(), 0, remaining());
        return nul ? long(static_cast<const uint8_t*>(nul) - here()) : -1;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

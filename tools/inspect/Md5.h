#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// MD5 (RFC 1321), only to name a decoded picture by a digest that other tools can compute too.
class Md5 {
public:
    Md5();
    void add(const uint8_t* data, size_t size);
    // The digest as 32 lower-case hex digits; the object is finished afterwards.
    std::string hex();

private:
    void block(const uint8_t* p);
    uint32_t h_[4];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t length_ = 0;
};

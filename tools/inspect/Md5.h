#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// MD5 (RFC 1321) through libmd, only to name a decoded picture by a digest that other tools
// can compute too.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void add(const uint8_t* data, size_t size);
    // The digest as 32 lower-case hex digits; the object is finished afterwards.
    std::string hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

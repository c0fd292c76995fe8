#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Meshes pause for a key in their destructors when standard input is a terminal. The tests
// destroy many, so they read from /dev/null whoever runs them, from a terminal or not.
inline const bool kStdinDetached = [] {
    int fd = open("/dev/null", O_RDONLY);
    if (fd >= 0) {
        dup2(fd, 0);
        close(fd);
    }
    return true;
}();

// Runs f with standard output and error captured.
struct Captured {
    std::string out, err;
};
inline Captured capture(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    std::fflush(stdout);
    Captured c;
    c.err = testing::internal::GetCapturedStderr();
    c.out = testing::internal::GetCapturedStdout();
    return c;
}

inline int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A directory of its own under /tmp, removed with what it holds.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/vt-lightwave-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Writes a 24-bit run-length PCX of w x h whose pixel (x, y) is rgb(x, y) = 0xRRGGBB.
inline void writePcx(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& rgb) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8, out[65] = 3;
    out[8] = uint8_t(w - 1), out[9] = uint8_t((w - 1) >> 8);
    out[10] = uint8_t(h - 1), out[11] = uint8_t((h - 1) >> 8);
    out[66] = uint8_t(w), out[67] = uint8_t(w >> 8);
    for (int y = 0; y < h; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < w; ++x) {
                uint8_t v = uint8_t(rgb(x, y) >> (16 - 8 * plane));
                out.push_back(0xC1);  // a run of one keeps every byte value literal-safe
                out.push_back(v);
            }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

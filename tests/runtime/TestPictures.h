#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

// Writes a 24-bit run-length PCX of w x h pixels (colour(x, y) = 0xRRGGBB) for tests that load
// pictures through the image factory. Every byte goes out as a run of one, which any PCX
// reader must take. Returns the path, in a folder of the build tree that each run rewrites.
inline std::string writeTestPcx(const std::string& name, int w, int h,
                                const std::function<uint32_t(int, int)>& colour) {
    // One folder per process: ctest runs the tests of one binary in parallel processes.
    auto dir = std::filesystem::path(VT_BUILD_DIR) / "runtime-test-pictures" / std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();

    std::vector<uint8_t> file(128, 0);
    file[0] = 10;  // manufacturer
    file[1] = 5;   // version
    file[2] = 1;   // run-length encoding
    file[3] = 8;   // bits per plane pixel
    file[8] = uint8_t(w - 1), file[9] = uint8_t((w - 1) >> 8);
    file[10] = uint8_t(h - 1), file[11] = uint8_t((h - 1) >> 8);
    file[65] = 3;                                       // planes
    file[66] = uint8_t(w), file[67] = uint8_t(w >> 8);  // bytes per plane line, unpadded
    for (int y = 0; y < h; ++y)
        for (int shift : {16, 8, 0})
            for (int x = 0; x < w; ++x) {
                file.push_back(0xC1);
                file.push_back(uint8_t(colour(x, y) >> shift));
            }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return path;
}

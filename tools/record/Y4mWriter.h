#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/OutputFile.h"
#include <vector>

// Raw video as YUV4MPEG2: 4:2:0 (chroma sited as in JPEG), BT.601 studio range, square
// pixels, progressive. Every player and encoder reads it, and it needs no library.
class Y4mWriter {
public:
    // Creates the file and writes its header; throws FatalError naming it on failure.
    Y4mWriter(const std::string& path, int width, int height, int fps);
    ~Y4mWriter();

    Y4mWriter(const Y4mWriter&) = delete;
    Y4mWriter& operator=(const Y4mWriter&) = delete;

    // One frame of width x height 0xAARRGGBB words.
    void write(const uint32_t* pixels);
    void finish();

private:
    [[noreturn]] void fail(const char* what);

    std::string path_;
    OutputFile output_;
    std::FILE* file_;  // output_'s stream while the file is open
    int width_, height_;
    std::vector<uint8_t> planes_;  // "FRAME\n", Y, Cb, Cr: one frame, reused
};

// BT.601 studio-range conversion of one frame into the three planes of a 4:2:0 picture; chroma
// comes from the average colour of each 2 x 2 block (the last column or row of an odd size
// averages what it has). y: width * height bytes; cb, cr: ceil(width / 2) * ceil(height / 2).
void rgbToYuv420(const uint32_t* pixels, int width, int height, uint8_t* y, uint8_t* cb, uint8_t* cr);

#include "assets/formats/PcxWriter.h"

namespace assets {

static void put16(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = uint8_t(value & 0xFF);
    out[at + 1] = uint8_t((value >> 8) & 0xFF);
}

// One plane line, run-length coded. Runs stop at 63 (the count has six bits).
static void encodeLine(const std::vector<uint8_t>& line, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < line.size()) {
        const uint8_t value = line[i];
        size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == value) ++run;
        if (run > 1 || (value & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(value);
        i += run;
    }
}

std::vector<uint8_t> encodePcx(const RgbImage& image) {
    const int bytesPerLine = (image.width + 1) & ~1;
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 3.0 and later: 24-bit capable
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel per plane
    put16(out, 4, 0);
    put16(out, 6, 0);
    put16(out, 8, image.width - 1);
    put16(out, 10, image.height - 1);
    put16(out, 12, 72);
    put16(out, 14, 72);
    out[65] = 3;  // planes: red, green, blue
    put16(out, 66, bytesPerLine);
    put16(out, 68, 1);  // colour picture
    put16(out, 70, image.width);
    put16(out, 72, image.height);

    std::vector<uint8_t> line(size_t(bytesPerLine), 0);
    for (int y = 0; y < image.height; ++y)
        for (int plane = 0; plane < 3; ++plane) {
            for (int x = 0; x < image.width; ++x)
                line[size_t(x)] = image.rgb[(size_t(y) * image.width + x) * 3 + plane];
            encodeLine(line, out);
        }
    return out;
}

}  // namespace assets

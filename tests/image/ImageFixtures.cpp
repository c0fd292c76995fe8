/*
 * Makes the test pictures, encodes them as PCX or JPEG in memory, and provides guarded bitmaps and
 * a temporary folder to load them through. The PCX encoder is written out by hand, so tests can
 * set its line length and padding, while JPEG goes through libjpeg. A test usually builds a
 * Picture, encodes it, then decodes the bytes into a GuardedTarget and looks for stray writes.
 */
#include "ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <jpeglib.h>

// Pixels stay distinct up to 4096 columns and 256 rows: red and the low half of blue give x, and
// green then gives y, since 7 is odd. For example, (300, 2) becomes 0x2C3A21.
Picture patternPicture(int width, int height) {
    Picture p{width, height, {}};
    p.pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[std::size_t(y) * width + x] = uint32_t(x & 0xFF) << 16 |
                                                   uint32_t((y * 7 + x) & 0xFF) << 8 |
                                                   uint32_t((y & 0x0F) << 4 | (x >> 8 & 0x0F));
    return p;
}

namespace {

// Stores the low 16 bits, low byte first; both bytes must already exist in out.
void putU16(Bytes& out, std::size_t at, int value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

// A code byte has its top two bits set and a count of at most 63 below them. A single byte that
// would itself look like a code needs a run of one: 0xEE becomes 0xC1 0xEE. Seventy equal bytes
// become a run of 63 and a run of 7.
void appendRunLength(Bytes& out, const Bytes& raw) {
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t run = 1;
        while (i + run < raw.size() && raw[i + run] == raw[i] && run < 63) ++run;
        if (run > 1 || (raw[i] & 0xC0) == 0xC0) {
            out.push_back(uint8_t(0xC0 | run));
        }
        out.push_back(raw[i]);
        i += run;
    }
}

}  // namespace

Bytes encodePcx(const Picture& picture, int bytesPerLine, uint8_t padValue) {
    // A positive length below the width changes just the header; the plane lines still hold the
    // full width.
    const int lineLength = bytesPerLine > 0 ? bytesPerLine : picture.width;
    Bytes out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per plane pixel
    // The header stores the last column and row, counted from 0, hence the minus one.
    putU16(out, 8, picture.width - 1);
    putU16(out, 10, picture.height - 1);
    out[65] = 3;  // planes
    putU16(out, 66, lineLength);

    Bytes raw;
    for (int y = 0; y < picture.height; ++y)
        for (int shift : {16, 8, 0}) {
            for (int x = 0; x < picture.width; ++x) raw.push_back(uint8_t(picture.at(x, y) >> shift));
            for (int x = picture.width; x < lineLength; ++x) raw.push_back(padValue);
        }
    appendRunLength(out, raw);
    return out;
}

Bytes encodeJpeg(const Picture& picture, const JpegOptions& options) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the output itself; pointer and size are final after
    // jpeg_finish_compress, and the caller frees the block.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = options.grey ? 1 : 3;
    cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space set above, and they would overwrite the
    // choices made below if called later.
    jpeg_set_defaults(&cinfo);
    if (options.rgbColourSpace) jpeg_set_colorspace(&cinfo, JCS_RGB);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&cinfo);
    // Declared outside the block because cinfo keeps a pointer to the scans until compression
    // ends.
    std::vector<jpeg_scan_info> scans;
    if (options.everyScanPossible) {
        // Successive approximation from bit 10 (the highest the library takes for 8-bit
        // samples) down to bit 0, DC first, then each AC band.
        auto addBand = [&](int first, int last) { scans.push_back({1, {0}, first, last, 0, 10}); };
        auto refineBand = [&](int first, int last, int bit) {
            scans.push_back({1, {0}, first, last, bit + 1, bit});
        };
        // The script names component 0 alone, so it suits grey pictures. It adds up to 1 + 10 + 63
        // + 630 = 704 scans.
        addBand(0, 0);
        for (int bit = 9; bit >= 0; --bit) refineBand(0, 0, bit);
        for (int band = 1; band < 64; ++band) addBand(band, band);
        for (int bit = 9; bit >= 0; --bit)
            for (int band = 1; band < 64; ++band) refineBand(band, band, bit);
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(std::size_t(picture.width) * cinfo.input_components);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.at(x, y);
            if (options.grey) {
                row[x] = uint8_t(p >> 8);
            } else {
                row[3 * x] = uint8_t(p >> 16);
                row[3 * x + 1] = uint8_t(p >> 8);
                row[3 * x + 2] = uint8_t(p);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

GuardedTarget::GuardedTarget(int width, int height)
    : memory(std::size_t(width) * height + kGuardWords, kFill) {
    // The bitmap views this vector's storage, so memory must not be resized afterwards.
    bitmap.setView(memory.data(), width, height);
}

bool GuardedTarget::untouched() const {
    for (uint32_t word : memory)
        if (word != kFill) return false;
    return true;
}

bool GuardedTarget::guardIntact() const {
    for (std::size_t i = memory.size() - kGuardWords; i < memory.size(); ++i)
        if (memory[i] != kFill) return false;
    return true;
}

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the X letters in place, so the name must be a writable array.
    char name[] = "/tmp/vt-image-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("cannot make a scratch folder");
    path_ = name;
}

ScratchFolder::~ScratchFolder() { std::filesystem::remove_all(path_); }

std::string ScratchFolder::write(const std::string& name, const Bytes& bytes) const {
    const std::string full = path_ + "/" + name;
    std::FILE* f = std::fopen(full.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + full);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return full;
}

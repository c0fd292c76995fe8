#pragma once
#include <cstdint>

// The one image type: the frame on screen, private transition buffers, loaded pictures and
// textures are all Bitmaps. Pixels are 0xAARRGGBB words, row-major, stride == width.
// Every blend treats the four bytes of a word as independent 8-bit channels, the top byte
// included.
class Bitmap {
public:
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    // A bitmap with its own (uncleared) block of width x height words.
    Bitmap(int32_t width, int32_t height);
    // An empty bitmap: the owner of some other memory fills in the three fields to make a view.
    Bitmap();
    // Frees the block and prints its trace line when it owns one; a view goes silently.
    ~Bitmap();

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Makes this bitmap a view onto memory owned elsewhere (never freed by this bitmap).
    void setView(uint32_t* memory, int32_t w, int32_t h);
    // For tests: whether the pixels are this bitmap's own or a view.
    bool ownsPixels() const { return owned_; }

    // Draws this bitmap into dst with its top-left corner at (x, y), adding with per-byte
    // saturation.
    void blitAdditive(Bitmap& dst, int32_t x, int32_t y) const;
    // Flat copy of min(this, dst) pixel counts, ignoring rows.
    void copyTo(Bitmap& dst) const;
    void copyToRaw(uint32_t* dst) const;
    // this = (a * f + b * (255 - f)) >> 8 per byte, f clamped to 0..255. a and b are read with
    // this bitmap's stride; words beyond the smaller source are left as they are.
    void crossFade(const Bitmap& a, const Bitmap& b, int32_t f);
    void putPixel(int32_t x, int32_t y, uint32_t value);

private:
    bool owned_ = false;
};

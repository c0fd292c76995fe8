#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <utility>

#include "engine/Sprite.h"
#include "raster/FixedPoint.h"
#include "raster/Lanes.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"

// drawSprite: a glowing billboard, scaled with distance and added onto the target. It takes
// part in the depth test with one sample at its centre and never writes depth, so a sprite is
// hidden whole behind a nearer surface and otherwise drawn whole, over everything it overlaps.

namespace {

// Below this width a target is a thumbnail: each sprite is one white dot.
constexpr int32_t kNarrowTargetWidth = 170;
// Nearer than this a sprite would cover the screen many times over; it is left out.
constexpr double kNearestSprite = 2.0;
// At or behind this camera z a sprite is not drawn at all, not even as a thumbnail dot.
constexpr double kBehindCameraZ = -0.05;
// The colour of a thumbnail dot.
constexpr uint32_t kThumbnailDot = 0x00FFFFFFu;
// Sprite images are 256 or 64 pixels wide.
bool isSpriteWidth(int32_t width) { return width == 256 || width == 64; }

// Kept blocks: a sprite up to this many pixels wide and tall, in this many slots. A slot's rows
// are its width plus three zero words, so that a row's last quad (or last eight, when five to
// seven words are left) may read up to three words past the sprite and add nothing. A particle system's flares come in a few dozen sizes a frame, mostly
// 9 to 40 pixels; the slot of a size, (w + 5 h) mod 47, tells square sizes 47 apart from each
// other.
constexpr int32_t kBlockSide = 64;
constexpr int32_t kBlockPad = 3;
constexpr int32_t kBlockSlots = 47;
constexpr size_t kBlockSlotWords = size_t(kBlockSide) * size_t(kBlockSide + kBlockPad);

// dst[i] += block[i] saturating for count words. padded says the last words may be added as a
// whole quad that runs up to three words past count: the block reads zeros there and the
// target words beyond are rewritten unchanged.
inline void addBlockRow(uint32_t* dst, const uint32_t* block, int64_t count, bool padded) {
    int64_t i = 0;
    const int64_t quads = padded ? count : count - 3;
    for (; i < quads; i += 4) {
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i))));
    }
    for (; i < count; ++i) dst[i] = pixelops::addSaturate(dst[i], block[i]);
}

#if defined(__x86_64__) || defined(__i386__)
#define VT_SPRITE_BLOCKS_AVX2 1
// The same sums eight words a step; a padded row's last five to seven words take one more
// eight, its last one to four a quad.
__attribute__((target("avx2"))) void addBlockAvx2(uint32_t* dst, size_t dstStride, const uint32_t* block,
                                                  size_t blockStride, int64_t rows, int64_t count,
                                                  bool padded) {
    for (int64_t r = 0; r < rows; ++r, dst += dstStride, block += blockStride) {
        int64_t i = 0;
        for (; i + 8 <= count; i += 8) {
            __m256i* d = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(
                d, _mm256_adds_epu8(_mm256_loadu_si256(d),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + i))));
        }
        const int64_t left = count - i;
        if (padded && left > 4) {
            __m256i* d = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(
                d, _mm256_adds_epu8(_mm256_loadu_si256(d),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + i))));
            continue;
        }
        if (left >= 4 || (padded && left > 0)) {
            __m128i* d = reinterpret_cast<__m128i*>(dst + i);
            _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i))));
            i += 4;
        }
        for (; i < count; ++i) dst[i] = pixelops::addSaturate(dst[i], block[i]);
    }
}
#endif

}  // namespace

void NewRenderDriver::keepSpriteBlocks() {
    if (spriteBlockKeys_) return;
    spriteBlockKeys_.reset(new SpriteBlockKey[kBlockSlots]);
    spriteBlockWords_.reset(new uint32_t[kBlockSlotWords * kBlockSlots]);
}

// The texels a sprite of w x h pixels reads from image, row r and column i at
// image[(r dv) >> 16][(i du) >> 16]: those of drawSprite's rows, which start at r dv and i du
// (after a clip, at a multiple of the step) and add a step each pixel.
const uint32_t* NewRenderDriver::spriteBlock(const Bitmap& image, int32_t w, int32_t h, int64_t du,
                                             int64_t dv) {
    const int32_t slot = (w + 5 * h) % kBlockSlots;
    SpriteBlockKey& key = spriteBlockKeys_[slot];
    uint32_t* block = spriteBlockWords_.get() + size_t(slot) * kBlockSlotWords;
    if (key.image == image.pixels && key.imageWidth == image.width && key.imageHeight == image.height &&
        key.w == w && key.h == h)
        return block;
    const size_t stride = size_t(w + kBlockPad);
    int32_t* columns = spriteColumns_.get();
    int64_t u = 0;
    for (int32_t i = 0; i < w; ++i, u += du) columns[i] = int32_t(u >> kFixedShift);
    int64_t v = 0;
    for (int32_t r = 0; r < h; ++r, v += dv) {
        const uint32_t* row = image.pixels + size_t(v >> kFixedShift) * size_t(image.width);
        uint32_t* out = block + size_t(r) * stride;
        for (int32_t i = 0; i < w; ++i) out[i] = row[columns[i]];
        for (int32_t i = w; i < w + kBlockPad; ++i) out[i] = 0;
    }
    key = {image.pixels, image.width, image.height, w, h};
    return block;
}

void NewRenderDriver::drawSprite(Sprite* sprite, Bitmap* target, int32_t bias) {
    checkTarget(target);
    VT_ASSERT(sprite != nullptr && sprite->image != nullptr && sprite->image->pixels != nullptr,
              "sprite needs an image");
    const double z = sprite->position.z;
    if (z <= kBehindCameraZ) return;
    const int32_t W = width, H = height;
    // 64-bit screen values: the sums below stay exact however far off screen a sprite lands.
    auto centreX = [&] { return int64_t(truncToInt(sprite->position.x * W / z)) + (W >> 1); };
    auto centreY = [&] { return int64_t(truncToInt(-sprite->position.y * W / z)) + (H >> 1); };

    if (W < kNarrowTargetWidth) {
        // The thumbnail dot compares the stored value with z itself, not with 1/z + bias.
        const int64_t cx = centreX(), cy = centreY();
        if (cx < 0 || cx >= W || cy < 0 || cy >= H) return;
        const int32_t x = static_cast<int32_t>(cx), y = static_cast<int32_t>(cy);
        if (std::as_const(depthBuffer).at(x, y) >= z) target->putPixel(x, y, kThumbnailDot);
        return;
    }

    const Bitmap& image = *sprite->image;
    if (!isSpriteWidth(image.width) || z < kNearestSprite) return;
    // A sprite is drawn only when its centre column and row (where its depth is sampled) lie on
    // the target. Most particles that miss are far off it, and for those a product tells as
    // much as the divisions would: |x W| >= (W/2 + 2) z puts the centre a column or more past
    // an edge whatever the rounding. (z >= 2 here; a NaN takes the exact path.)
    if (std::fabs(sprite->position.x * W) >= ((W >> 1) + 2) * z ||
        std::fabs(sprite->position.y * W) >= ((H >> 1) + 2) * z)
        return;
    int64_t w = truncToInt(sprite->size.x * W / z);
    int64_t h = truncToInt(sprite->size.y * W / z);
    if (w < 2 || h < 2) return;

    int64_t ix = centreX() - (w >> 1);
    int64_t iy = centreY() - (h >> 1);
    if (ix >= W - 1 || iy >= H - 1 || ix + w < 1 || iy + h < 1) return;

    // One depth sample at the centre; an equal value lets the sprite through.
    const int64_t sampleX = ix + (w >> 1), sampleY = iy + (h >> 1);
    if (sampleX < 0 || sampleX >= W || sampleY < 0 || sampleY >= H) return;
    const double depth = 1.0 / z + bias;
    // A buffer still clear holds 0 there, and its sample need not be fetched.
    const float stored = depthBuffer.isClear()
                             ? 0.0f
                             : std::as_const(depthBuffer).at(int32_t(sampleX), int32_t(sampleY));
    if (stored > depth) return;

    // 16.16 steps through the image per screen pixel.
    const int64_t du = divideTruncating(int64_t(image.width) << kFixedShift, w);
    const int64_t dv = divideTruncating(int64_t(image.height) << kFixedShift, h);

    // A kept block's words are exactly the texels the rows below would fetch.
    const bool fromBlock = spriteBlockKeys_ && w <= kBlockSide && h <= kBlockSide && w <= W;
    const int64_t fullW = w, fullH = h;
    const int64_t clipLeft = ix < 0 ? -ix : 0, clipTop = iy < 0 ? -iy : 0;

    int64_t firstU = 0, v = 0;
    if (ix < 0) {
        firstU = du * -ix;
        w += ix;
        ix = 0;
    }
    if (iy < 0) {
        v = dv * -iy;
        h += iy;
        iy = 0;
    }
    if (ix + w > W) w = W - ix;
    if (iy + h > H) h = H - iy;

    if (fromBlock) {
        const uint32_t* block = spriteBlock(image, int32_t(fullW), int32_t(fullH), du, dv);
        const int64_t stride = fullW + kBlockPad;
        // Past the sprite's last column the block holds zeros only when the sprite is not cut on
        // the right, and the target must have the columns.
        const bool padded = ix + w + kBlockPad <= W && clipLeft + w == fullW;
        const uint32_t* src = block + clipTop * stride + clipLeft;
        uint32_t* dst = target->pixels + iy * W + ix;
#ifdef VT_SPRITE_BLOCKS_AVX2
        if (pixelops::activeRowPath() == pixelops::RowPath::Avx2)
            return addBlockAvx2(dst, size_t(W), src, size_t(stride), h, w, padded);
#endif
        for (int64_t r = 0; r < h; ++r) addBlockRow(dst + r * W, src + r * stride, w, padded);
        return;
    }

    // Every row reads the same image columns: they are worked out once for the sprite.
    int32_t* columns = spriteColumns_.get();
    int64_t u = firstU;
    for (int64_t i = 0; i < w; ++i, u += du) columns[i] = int32_t(u >> kFixedShift);
    pixelops::addSaturateIndexedBlock(target->pixels + iy * W + ix, size_t(W), image.pixels,
                                      size_t(image.width), v, dv, size_t(h), columns, size_t(w));
}

// The sprites most particle systems submit are mostly off the target or behind the camera:
// the early test of drawSprite is made for a block of them at once, several to a register
// (raster/Lanes.h), and only those it lets through are drawn, each exactly as drawSprite draws
// it. The test is that of drawSprite only where drawSprite would reach it: on a full-size
// target with a sprite-sized image.
void NewRenderDriver::drawSprites(Sprite* sprite, const Vertex* const* points, int32_t count, Bitmap* target,
                                  int32_t bias) {
    if (count <= 0) return;
    if (width < kNarrowTargetWidth || sprite->image == nullptr || !isSpriteWidth(sprite->image->width)) {
        RenderDriver::drawSprites(sprite, points, count, target, bias);
        return;
    }
    const lanes::SpriteBounds bounds{double(width), double((width >> 1) + 2), double((height >> 1) + 2),
                                     kNearestSprite};
    constexpr int32_t kBlock = 256;
    int32_t kept[kBlock];
    for (int32_t first = 0; first < count; first += kBlock) {
        const int32_t n = std::min(kBlock, count - first);
        const int32_t seen = lanes::seenSprites(points + first, n, bounds, kept);
        for (int32_t k = 0; k < seen; ++k) {
            sprite->position = points[first + kept[k]]->position;
            drawSprite(sprite, target, bias);
        }
    }
    sprite->position = points[count - 1]->position;
}

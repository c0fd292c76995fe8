#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include "engine/RenderPolygon.h"
#include "engine/Vertex.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"

// Small helpers shared by the raster tests: a 512 x 256 target with its driver, triangles given
// in screen coordinates, and textures whose texels say where they were read.

constexpr int32_t kW = 512;
constexpr int32_t kH = 256;

// At camera depth z = 512 the projection is a pure shift (sx = x + 256, sy = 128 - y), so a test
// can place vertices on exact screen positions and still go through the real projection.
constexpr double kScreenDepth = 512.0;

inline Vector cameraPointAt(double sx, double sy, double z = kScreenDepth) {
    return Vector((sx - kW / 2) * z / kW, (kH / 2 - sy) * z / kW, z);
}

// A polygon that owns its three vertices.
struct TestTriangle {
    std::array<Vertex, 3> corners;
    RenderPolygon polygon;

    TestTriangle() {
        for (int i = 0; i < 3; ++i) polygon.vertices[i] = &corners[i];
    }
    TestTriangle(const TestTriangle&) = delete;

    // Corner i on screen at (sx, sy), at camera depth z.
    TestTriangle& at(int i, double sx, double sy, double z = kScreenDepth) {
        corners[i].position = cameraPointAt(sx, sy, z);
        return *this;
    }
    TestTriangle& camera(int i, double x, double y, double z) {
        corners[i].position = Vector(x, y, z);
        return *this;
    }
    TestTriangle& uv(int i, float u, float v) {
        polygon.uv[i] = {u, v};
        return *this;
    }
    TestTriangle& uv2(int i, float s, float t) {
        polygon.uv2[i] = {s, t};
        return *this;
    }
};

// The driver with its target, the target filled with one background word.
struct TestScene {
    Bitmap target{kW, kH};
    NewRenderDriver driver{&target};

    explicit TestScene(uint32_t background = 0) { fill(background); }
    void fill(uint32_t word) { std::fill_n(target.pixels, kW * kH, word); }
    uint32_t pixel(int x, int y) const { return target.pixels[y * kW + x]; }
    float depth(int x, int y) const { return driver.depthBuffer.at(x, y); }
    int countPixelsNot(uint32_t word) const {
        int n = 0;
        for (int i = 0; i < kW * kH; ++i) n += target.pixels[i] != word;
        return n;
    }
};

// A 256 x 256 texture whose texel at (column c, row r) is 0x00RR00CC-style: r in bits 8-15 and
// c in bits 0-7, so a drawn pixel tells which texel was read.
inline std::unique_ptr<Bitmap> makeAddressTexture(uint32_t topBits = 0) {
    auto texture = std::make_unique<Bitmap>(256, 256);
    for (uint32_t r = 0; r < 256; ++r)
        for (uint32_t c = 0; c < 256; ++c) texture->pixels[r * 256 + c] = topBits | r << 8 | c;
    return texture;
}

inline std::unique_ptr<Bitmap> makeSolid(int32_t w, int32_t h, uint32_t word) {
    auto bitmap = std::make_unique<Bitmap>(w, h);
    std::fill_n(bitmap->pixels, w * h, word);
    return bitmap;
}

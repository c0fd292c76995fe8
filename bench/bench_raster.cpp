#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>
#include "FrameBandwidth.h"
#include "engine/RenderPolygon.h"
#include "engine/Sprite.h"
#include "raster/BumpGradientMap.h"
#include "raster/LineSegment.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"

// Fill rates of the rasterizers, in pixels per second (items/s): each filler draws one triangle
// that covers the whole 512 x 256 frame, once per iteration. The bias grows by one per
// iteration, as the frame counter does, so the opaque fillers pass the depth test every time;
// the depth buffer is cleared every 16 frames like a scene does. x_memcpy compares each with
// memcpy of as many frames as it writes pixels.
namespace {

constexpr int kW = 512, kH = 256;

struct Bench {
    Bitmap frame{kW, kH};
    NewRenderDriver driver{&frame};
    std::unique_ptr<Bitmap> texture = patterned(0x00806040);
    std::unique_ptr<Bitmap> texture2 = patterned(0x00204080);
    std::array<Vertex, 3> corners;
    RenderPolygon polygon;
    int32_t bias = 0;

    Bench() {
        std::fill_n(frame.pixels, kW * kH, 0x00101010u);
        // A triangle well beyond every border, tilted in depth so the perspective fillers work.
        const double x[3] = {-20, 1100, -20}, y[3] = {-20, -20, 600}, z[3] = {8, 12, 16};
        for (int i = 0; i < 3; ++i) {
            corners[i].position = Vector((x[i] - kW / 2) * z[i] / kW, (kH / 2 - y[i]) * z[i] / kW, z[i]);
            polygon.vertices[i] = &corners[i];
        }
        polygon.uv[0] = {0, 0}, polygon.uv[1] = {600, 0}, polygon.uv[2] = {0, 400};
        polygon.uv2[0] = {10, 10}, polygon.uv2[1] = {300, 40}, polygon.uv2[2] = {20, 500};
        polygon.texture = texture.get();
        polygon.texture2 = texture2.get();
        polygon.colour = 0x00203040;
    }

    static std::unique_ptr<Bitmap> patterned(uint32_t base, int32_t size = 256) {
        auto t = std::make_unique<Bitmap>(size, size);
        for (uint32_t i = 0; i < uint32_t(size * size); ++i) t->pixels[i] = base + ((i * 2654435761u) >> 26);
        return t;
    }

    int32_t nextFrame() {
        if (++bias == 16) {
            bias = 0;
            driver.clearDepth();
        }
        return bias;
    }
};

using Slot = void (NewRenderDriver::*)(RenderPolygon*, Bitmap*, int32_t);

void fillRate(benchmark::State& state, Slot slot, int32_t blendFlags, float transparency) {
    Bench b;
    b.polygon.blendFlags = blendFlags;
    b.polygon.transparency = transparency;
    for (auto _ : state) {
        (b.driver.*slot)(&b.polygon, &b.frame, b.nextFrame());
        benchmark::DoNotOptimize(b.frame.pixels[kW * kH / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    framebandwidth::reportAgainstMemcpy(state);
}

constexpr int32_t kAdditive = kBlendedBit | kBlendAdditive;
constexpr int32_t kTransparent = kBlendedBit | kBlendTransparent;

BENCHMARK_CAPTURE(fillRate, flat_opaque, &NewRenderDriver::drawFlat, 0, 0.0f);
BENCHMARK_CAPTURE(fillRate, flat_additive, &NewRenderDriver::drawFlat, kAdditive, 0.0f);
BENCHMARK_CAPTURE(fillRate, textured_opaque, &NewRenderDriver::drawTextured, 0, 0.0f);
BENCHMARK_CAPTURE(fillRate, textured_additive, &NewRenderDriver::drawTextured, kAdditive, 0.0f);
BENCHMARK_CAPTURE(fillRate, textured_transparent_weighted, &NewRenderDriver::drawTextured, kTransparent,
                  100.0f);
BENCHMARK_CAPTURE(fillRate, textured_transparent_half, &NewRenderDriver::drawTextured, kTransparent, 128.0f);
BENCHMARK_CAPTURE(fillRate, bump_environment, &NewRenderDriver::drawBumpEnvironment, 0, 0.0f);
BENCHMARK_CAPTURE(fillRate, two_textures_added, &NewRenderDriver::drawTwoTexturesAdded, 0, 0.0f);
BENCHMARK_CAPTURE(fillRate, perspective_runs, &NewRenderDriver::drawPerspective, 0, 0.0f);
BENCHMARK_CAPTURE(fillRate, perspective_per_pixel, &NewRenderDriver::drawPerspectivePerPixel, 0, 0.0f);

// One sprite a frame: an image 64 or 256 texels wide (range(0)) drawn range(1) pixels wide and
// as tall, centred on the frame: the particles' and greetings' small flares (drawn smaller than
// the image) and the title's large ones (drawn larger); items are pixels.
void sprites(benchmark::State& state) {
    Bench b;
    const int32_t imageWidth = int32_t(state.range(0)), drawn = int32_t(state.range(1));
    auto image = Bench::patterned(0x00010101, imageWidth);
    constexpr double kSize = 4.0;
    Sprite sprite(image.get(), kSize, kSize);
    // Nudged nearer, so that size * width / z truncates to drawn rather than drawn - 1.
    sprite.position = Vector(0, 0, kSize * kW / (drawn + 0.5));
    const int64_t pixels = int64_t(std::min(drawn, kW)) * std::min(drawn, kH);
    for (auto _ : state) {
        b.driver.drawSprite(&sprite, &b.frame, 15);
        benchmark::DoNotOptimize(b.frame.pixels[kW * kH / 2]);
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    framebandwidth::reportAgainstMemcpy(state, double(pixels) / (kW * kH));
}
BENCHMARK(sprites)
    ->Args({64, 6})
    ->Args({64, 9})
    ->Args({64, 13})
    ->Args({64, 20})
    ->Args({64, 30})
    ->Args({64, 51})
    ->Args({256, 200})
    ->Args({256, 400});

// A particle cloud as the particle scenes draw theirs: 4096 sprites of a 64-texel image spread
// through a box around the view, so that about half land off the frame and the rest are drawn
// a few pixels wide; items are sprites, drawn or left out.
void spriteCloud(benchmark::State& state) {
    Bench b;
    auto image = Bench::patterned(0x00010101, 64);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Vector> positions(4096);
    for (Vector& p : positions) {
        const double z = 4.0 + 60.0 * unit(random);
        p = Vector((2 * unit(random) - 1) * z, (2 * unit(random) - 1) * z * 0.5, z);
    }
    Sprite sprite(image.get(), 0.1, 0.1);
    for (auto _ : state) {
        for (const Vector& p : positions) {
            sprite.position = p;
            b.driver.drawSprite(&sprite, &b.frame, 15);
        }
        benchmark::DoNotOptimize(b.frame.pixels[kW * kH / 2]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(positions.size()));
}
BENCHMARK(spriteCloud);

// The fading sum over a frame in pieces of 64 words, as the credits' smear (shift 1) and the
// environment-mapped object's blur (shift 2) call it, on add words at their largest bytes
// and below; items are words.
void fadingSums(benchmark::State& state) {
    const int shift = int(state.range(0));
    const uint32_t top = 255u - (255u >> shift);
    std::vector<uint32_t> add(size_t(kW) * kH), out(add.size());
    for (size_t i = 0; i < add.size(); ++i)
        add[i] = (i % 7 == 0 ? top : (i * 2654435761u >> 24) % (top + 1)) * 0x01010101u;
    for (auto _ : state) {
        uint32_t carry = 0;
        for (size_t at = 0; at < add.size(); at += 64)
            carry = pixelops::decayRow(out.data() + at, add.data() + at, 64, carry, shift);
        benchmark::DoNotOptimize(carry);
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    framebandwidth::reportAgainstMemcpy(state);
}
BENCHMARK(fadingSums)->Arg(1)->Arg(2);

// Additive lines: 64 lines across the frame, each x-major with 512 pixels; items are pixels.
void lines(benchmark::State& state) {
    Bitmap frame(kW, kH);
    std::fill_n(frame.pixels, kW * kH, 0u);
    const int64_t pixels = int64_t(64) * kW;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            LineSegment::drawLineAdditive(0, i * 4, 511, 255 - i * 4, 0x00010203, &frame);
        benchmark::DoNotOptimize(frame.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    framebandwidth::reportAgainstMemcpy(state, double(pixels) / (kW * kH));
}
BENCHMARK(lines);

// Small triangles, the per-triangle and per-span set-up the show mostly pays for: 4096
// triangles of a given horizontal and vertical radius scattered over the frame at random depths
// and windings, each corner a ScreenPoint as a mesh hands it over; items are triangles.
struct SmallTriangles {
    Bench b;
    std::vector<ScreenPoint> points;
    std::vector<RenderPolygon> polygons;

    SmallTriangles(double radiusX, double radiusY) : points(3 * 4096), polygons(4096) {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (size_t t = 0; t < polygons.size(); ++t) {
            const double cx = unit(random) * kW, cy = unit(random) * kH, z = 8.0 + 32.0 * unit(random);
            RenderPolygon& p = polygons[t];
            for (int i = 0; i < 3; ++i) {
                const double x = cx + radiusX * (2 * unit(random) - 1),
                             y = cy + radiusY * (2 * unit(random) - 1);
                ScreenPoint& s = points[3 * t + i];
                s = {x, y, toFixed(x), truncToInt(y), float(1.0 / (z + unit(random)))};
                p.screen[i] = &s;
                p.vertices[i] = &b.corners[i];
                p.uv[i] = {float(256 * unit(random)), float(256 * unit(random))};
                p.uv2[i] = {float(256 * unit(random)), float(256 * unit(random))};
            }
            p.texture = b.texture.get();
            p.texture2 = b.texture2.get();
            p.colour = 0x00203040;
        }
    }
};

void smallTriangles(benchmark::State& state, Slot slot, double radiusX, double radiusY) {
    SmallTriangles s(radiusX, radiusY);
    for (auto _ : state) {
        const int32_t bias = s.b.nextFrame();
        for (RenderPolygon& p : s.polygons) (s.b.driver.*slot)(&p, &s.b.frame, bias);
        benchmark::DoNotOptimize(s.b.frame.pixels[kW * kH / 2]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.polygons.size()));
}
BENCHMARK_CAPTURE(smallTriangles, flat_r3, &NewRenderDriver::drawFlat, 3.0, 3.0);
// Slivers as the particle scenes draw them: a few rows tall, spans of zero to three pixels.
BENCHMARK_CAPTURE(smallTriangles, flat_slivers, &NewRenderDriver::drawFlat, 1.5, 4.0);
BENCHMARK_CAPTURE(smallTriangles, textured_r3, &NewRenderDriver::drawTextured, 3.0, 3.0);
BENCHMARK_CAPTURE(smallTriangles, textured_r12, &NewRenderDriver::drawTextured, 12.0, 12.0);
BENCHMARK_CAPTURE(smallTriangles, bump_environment_r12, &NewRenderDriver::drawBumpEnvironment, 12.0, 12.0);

}  // namespace

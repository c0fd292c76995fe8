// Whole-frame pixel work of the runtime against memcpy of the same 512 x 256 frame, the
// memory-bandwidth ceiling every per-frame pass is measured against.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "FrameBandwidth.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "runtime/Rotozoomer.h"

namespace {

constexpr int kW = 512, kH = 256, kPixels = kW * kH;

void randomise(Bitmap& b, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < b.width * b.height; ++i) b.pixels[i] = rng();
}

// Items are pixels written; bytes count what each pixel reads and writes; x_memcpy is the time
// against memcpy of as many whole frames as pixels written.
void report(benchmark::State& state, int64_t pixelsPerIteration, int bytesPerPixel) {
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
    state.SetBytesProcessed(state.iterations() * pixelsPerIteration * bytesPerPixel);
    framebandwidth::reportAgainstMemcpy(state, double(pixelsPerIteration) / kPixels);
}

// Runs a benchmark on the row-operation path named by its argument (0 SSE2, 1 AVX2), putting
// the widest back afterwards; a path this CPU lacks is reported as skipped.
class OnPath {
public:
    explicit OnPath(benchmark::State& state)
        : before_(pixelops::activeRowPath()),
          ok_(pixelops::useRowPath(state.range(0) == 1 ? pixelops::RowPath::Avx2 : pixelops::RowPath::Sse2)) {
        if (!ok_) state.SkipWithError("this CPU lacks the path");
    }
    ~OnPath() { pixelops::useRowPath(before_); }
    bool ok() const { return ok_; }

private:
    pixelops::RowPath before_;
    bool ok_;
};

void BM_MemcpyFrame(benchmark::State& state) {
    Bitmap src(kW, kH), dst(kW, kH);
    randomise(src, 1);
    for (auto _ : state) {
        std::memcpy(dst.pixels, src.pixels, kPixels * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    report(state, kPixels, 8);
}
BENCHMARK(BM_MemcpyFrame);

// memcpy of as many bytes as a cross-fade touches (two frames read, one written): 1.5 frames
// copied. Its working set is the cross-fade's, which no longer sits in L2 as easily as one frame.
void BM_MemcpyCrossFadeBytes(benchmark::State& state) {
    constexpr int kWords = kPixels * 3 / 2;
    std::vector<uint32_t> src(kWords, 0x01020304u), dst(kWords);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kWords * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    report(state, kPixels, 12);
}
BENCHMARK(BM_MemcpyCrossFadeBytes);

void BM_CrossFadeFrame(benchmark::State& state) {
    OnPath path(state);
    if (!path.ok()) return;
    Bitmap a(kW, kH), b(kW, kH), out(kW, kH);
    randomise(a, 2);
    randomise(b, 3);
    int f = 0;
    for (auto _ : state) {
        out.crossFade(a, b, f++ & 255);
        benchmark::ClobberMemory();
    }
    report(state, kPixels, 12);
}
BENCHMARK(BM_CrossFadeFrame)->ArgName("avx2")->Arg(0)->Arg(1);

// The per-byte reference, to show what the packed path buys.
void BM_CrossFadeFrameReference(benchmark::State& state) {
    Bitmap a(kW, kH), b(kW, kH), out(kW, kH);
    randomise(a, 2);
    randomise(b, 3);
    int f = 0;
    for (auto _ : state) {
        pixelops::crossFadeRowReference(out.pixels, a.pixels, b.pixels, kPixels, f++ & 255);
        benchmark::ClobberMemory();
    }
    report(state, kPixels, 12);
}
BENCHMARK(BM_CrossFadeFrameReference);

void BM_BlitAdditiveFrame(benchmark::State& state) {
    OnPath path(state);
    if (!path.ok()) return;
    Bitmap sprite(kW, kH), dst(kW, kH);
    randomise(sprite, 4);
    randomise(dst, 5);
    for (auto _ : state) {
        sprite.blitAdditive(dst, 0, 0);
        benchmark::ClobberMemory();
    }
    report(state, kPixels, 12);
}
BENCHMARK(BM_BlitAdditiveFrame)->ArgName("avx2")->Arg(0)->Arg(1);

void BM_BlitAdditiveFrameReference(benchmark::State& state) {
    Bitmap sprite(kW, kH), dst(kW, kH);
    randomise(sprite, 4);
    randomise(dst, 5);
    for (auto _ : state) {
        pixelops::addSaturateRowReference(dst.pixels, sprite.pixels, kPixels);
        benchmark::ClobberMemory();
    }
    report(state, kPixels, 12);
}
BENCHMARK(BM_BlitAdditiveFrameReference);

// 64 x 64 flares across the frame, some clipped at the edges, as the parts draw them.
void BM_BlitAdditiveSprites64(benchmark::State& state) {
    OnPath path(state);
    if (!path.ok()) return;
    Bitmap sprite(64, 64), dst(kW, kH);
    randomise(sprite, 6);
    randomise(dst, 7);
    constexpr int kSprites = 32;
    int x[kSprites], y[kSprites];
    std::mt19937 rng(8);
    for (int i = 0; i < kSprites; ++i) {
        x[i] = int(rng() % (kW + 64)) - 32;
        y[i] = int(rng() % (kH - 64));
    }
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i) sprite.blitAdditive(dst, x[i], y[i]);
        benchmark::ClobberMemory();
    }
    report(state, int64_t(kSprites) * 64 * 64, 12);
}
BENCHMARK(BM_BlitAdditiveSprites64)->ArgName("avx2")->Arg(0)->Arg(1);

void BM_Rotozoomer(benchmark::State& state) {
    OnPath path(state);
    if (!path.ok()) return;
    const int mode = int(state.range(1));
    RotozoomerParameters parameters{""};  // no file: the texture is filled below
    Rotozoomer roto(&parameters);
    randomise(roto.texture, 9);
    Bitmap target(kW, kH);
    randomise(target, 10);
    float radius = 120.0f, angle = 0.0f;
    roto.setParameter("radius", &radius);
    for (auto _ : state) {
        angle += 0.01f;  // a turning view, so every frame walks the texture differently
        roto.setParameter("angle", &angle);
        roto.render(&target, 0.0f, mode);
        benchmark::ClobberMemory();
    }
    report(state, kPixels, mode == 1 ? 12 : 8);
}
BENCHMARK(BM_Rotozoomer)->ArgNames({"avx2", "mode"})->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace

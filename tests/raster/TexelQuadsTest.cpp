#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include "core/PixelOps.h"
#include "raster/TexturedRules.h"

// Each textured rule's packed forms (eight pixels where AVX2 runs, then four) against its
// per-pixel operator alone, on every row path this CPU has: the same spans,
// over the same pixels and depth cells, must leave every bit the same. The spans start and end
// anywhere in a row and past its borders, their coordinates wrap in either direction and reach
// far beyond 32 bits, and the depth buffer holds values that pass, fail, tie and are NaN.
namespace {

constexpr int32_t W = 96;
constexpr int32_t H = 4;

// The rule without its quads: drawSpan takes the plain loop.
template <class Rule>
struct PerPixel {
    Rule rule;
    template <class Values>
    void operator()(uint32_t& pixel, float& depth, float d, const Values& at) const {
        rule(pixel, depth, d, at);
    }
};

std::vector<uint32_t> patterned(uint32_t seed) {
    std::vector<uint32_t> t(256 * 256);
    std::mt19937 random(seed);
    for (uint32_t& texel : t) texel = random();
    return t;
}

struct Buffers {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(W * H);
    std::vector<float> depth = std::vector<float>(W * H);
    SpanTarget target(float bias) { return {pixels.data(), depth.data(), W, H, bias}; }
};

template <class Rule, int N>
void expectQuadsMatchThePlainLoop(const Rule& rule) {
    static_assert(HasQuads<Rule>::value && !HasQuads<PerPixel<Rule>>::value, "");
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int trial = 0; trial < 3000; ++trial) {
        Buffers quads, plain;
        const float bias = float(trial % 7);
        EdgePoint<Fixed, N> a, b;
        a.x = toFixed(unit(random) * (W + 40) - 20);
        b.x = toFixed(unit(random) * (W + 40) - 20);
        a.values.w = float(0.2 * unit(random));
        // Some spans keep one 1/z, so the cells that hold exactly its depth value tie.
        b.values.w = trial % 5 == 0 ? nan : trial % 4 == 1 ? a.values.w : float(0.2 * unit(random));
        const float tie = a.values.w + bias;
        for (int i = 0; i < W * H; ++i) {
            quads.pixels[i] = uint32_t(random());
            // Around the span's depth values: some pass, some fail, some tie, a few are NaN.
            const float depth[] = {0.0f, bias + 0.05f, bias + 0.1f, bias + 0.2f, nan, 1e9f, tie};
            quads.depth[i] = depth[random() % 7];
        }
        plain = quads;

        for (int i = 0; i < N; ++i) {
            // Mostly a few turns of the texture, sometimes far beyond 32-bit 16.16.
            const double reach = trial % 3 == 0 ? 1e7 : 700.0;
            a.values.a[i] = toFixed(reach * (2 * unit(random) - 1));
            b.values.a[i] = toFixed(reach * (2 * unit(random) - 1));
        }
        const int32_t y = int32_t(random() % H);
        drawSpan(quads.target(bias), y, a, b, rule);
        drawSpan(plain.target(bias), y, a, b, PerPixel<Rule>{rule});
        ASSERT_EQ(quads.pixels, plain.pixels) << "trial " << trial;
        ASSERT_EQ(0, std::memcmp(quads.depth.data(), plain.depth.data(), W * H * sizeof(float)))
            << "trial " << trial;
    }
}

}  // namespace

TEST(TexelQuads, EveryTexturedRuleMatchesItsPerPixelForm) {
    using pixelops::RowPath;
    const std::vector<uint32_t> first = patterned(1), second = patterned(2);
    const RowPath before = pixelops::activeRowPath();
    for (RowPath path : {RowPath::Sse2, RowPath::Avx2}) {
        if (!pixelops::useRowPath(path)) continue;
        SCOPED_TRACE(pixelops::rowPathName(path));
        // The rules take the path when they are made.
        const TexturedRule texture{first.data()};
        EXPECT_EQ(path == RowPath::Avx2, texture.wide);
        expectQuadsMatchThePlainLoop<TexturedOpaque, 2>(TexturedOpaque{texture});
        expectQuadsMatchThePlainLoop<TexturedAdditive, 2>(TexturedAdditive{texture});
        expectQuadsMatchThePlainLoop<TexturedHalf, 2>(TexturedHalf{texture});
        for (uint32_t weight : {0u, 1u, 100u, 200u, 254u, 255u})
            expectQuadsMatchThePlainLoop<TexturedWeighted, 2>(TexturedWeighted{texture, weight});
        expectQuadsMatchThePlainLoop<BumpEnvironment, 4>(BumpEnvironment{first.data(), second.data()});
    }
    pixelops::useRowPath(before);
}

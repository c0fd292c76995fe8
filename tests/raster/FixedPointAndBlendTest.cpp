/*
 * Checks the arithmetic under the fillers: conversion to 16.16 fixed point, texel lookup with
 * wrap, and the packed-colour blends. Conversions are compared with hand-worked values, including
 * inputs that are not finite or far out of range. The blends are compared with plain byte-by-byte
 * versions over many pairs of words.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include "raster/Blends.h"
#include "raster/FixedPoint.h"
#include "raster/Texel.h"

TEST(FixedPoint, ConvertsByTruncationAndShiftsToColumnsTowardMinusInfinity) {
    struct Case {
        double value;
        Fixed fixed;
        int64_t column;
    };
    const Case cases[] = {
        {1.5, 98304, 1},
        {-1.5, -98304, -2},  // truncation keeps -1.5 at -1.5; the shift lands in column -2
        {-0.5, -32768, -1},
        {10.9, 714342, 10},  // 714342.4 truncated
        {-3.0, -196608, -3},
        {0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toFixed(c.value), c.fixed);
        EXPECT_EQ(fixedToInt(toFixed(c.value)), c.column);
    }
}

TEST(FixedPoint, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(toFixed(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_GT(toFixed(1e300), Fixed(1) << 46);
    EXPECT_LT(toFixed(-1e300), -(Fixed(1) << 46));
    // Far beyond 32 bits, still exact: a vertex 40000 pixels off screen.
    EXPECT_EQ(toFixed(40000.25), Fixed(40000) * 65536 + 16384);
    // Drops the fraction toward zero, unlike fixedToInt, which would put -7.9 in column -8.
    EXPECT_EQ(truncToInt(-7.9), -7);
    EXPECT_EQ(truncToInt(std::numeric_limits<double>::infinity()), 1 << 30);
}

TEST(Texel, CoordinatesWrapOnBothAxes) {
    uint32_t texture[256 * 256];
    for (uint32_t i = 0; i < 256 * 256; ++i) texture[i] = i;
    // 300 texels is column 44; -20 texels is row 236.
    EXPECT_EQ(texelAt(texture, toFixed(300), toFixed(-20)), 236u * 256 + 44);
    EXPECT_EQ(texelAt(texture, toFixed(-20), toFixed(300)), 44u * 256 + 236);
    // -0.25 shifts to column -1, which wraps to 255; 255.75 stays in row 255, so rounding to the
    // nearest texel would fail here.
    EXPECT_EQ(texelAt(texture, toFixed(-0.25), toFixed(255.75)), 255u * 256 + 255);
}

namespace {

// Halves each byte before adding, so no sum exceeds 127 + 127 = 254 and nothing carries into the
// next byte. Two odd bytes lose one: 1 and 1 give 0.
uint32_t halvesReference(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) out |= (((a >> k) & 255) / 2 + ((b >> k) & 255) / 2) << k;
    return out;
}

}  // namespace

TEST(Blends, MatchThePerByteArithmetic) {
    // The fixed seed gives the same words on every run, so a failing pair can be reproduced.
    std::mt19937 random(7);
    std::vector<uint32_t> words = {0x00000000u, 0xFFFFFFFFu, 0x80808080u, 0x7F7F7F7Fu, 0x01FF00FEu};
    for (int i = 0; i < 200; ++i) words.push_back(random());
    for (uint32_t a : words) {
        for (uint32_t b : words) {
            ASSERT_EQ(averageHalves(a, b), halvesReference(a, b)) << std::hex << a << " " << b;
            for (uint32_t m : {0u, 1u, 64u, 127u, 128u, 200u, 254u, 255u})
                ASSERT_EQ(blendWeighted(a, b, m), pixelops::crossFadeReference(a, b, int(m)))
                    << std::hex << a << " " << b << " m " << m;
        }
    }
}

#pragma once
#include <cmath>
#include <cstdint>

// The fillers' one fixed-point format: signed 16.16. A value v is stored as trunc(v * 65536),
// truncated toward zero; it becomes a pixel column or a texel index by an arithmetic shift right
// by 16, which rounds toward minus infinity (so -0.5 lands in column -1, not 0).
//
// The container is 64 bits wide. A triangle cut at the near plane can reach tens of thousands of
// pixels off screen, and 16.16 of such a coordinate no longer fits 32 bits; in a wide word the
// same truncations and shifts give the same results for every value that does fit.
using Fixed = int64_t;

constexpr int kFixedShift = 16;
constexpr Fixed kFixedOne = Fixed(1) << kFixedShift;

// Converting an out-of-range float to an integer is undefined, and NaN has no integer at all.
// Everything the fillers convert goes through these saturating truncations; the limits sit far
// outside anything that can reach the screen, and far enough inside int64 that differences of
// two saturated values still fit.
constexpr double kFixedLimit = 140737488355328.0;  // 2^47
constexpr double kIntLimit = 1073741824.0;         // 2^30

inline int64_t saturatingTrunc(double value, double limit) {
    // One test for the common case (false for NaN as well as for the far values).
    if (std::fabs(value) < limit) return static_cast<int64_t>(value);  // truncates toward zero
    if (!(value == value)) return 0;                                   // NaN
    return value > 0.0 ? static_cast<int64_t>(limit) : -static_cast<int64_t>(limit);
}

// v * 65536 truncated toward zero.
inline Fixed toFixed(double value) { return saturatingTrunc(value * 65536.0, kFixedLimit); }

// Truncation toward zero to a plain integer (rows, columns, blend weights).
inline int32_t truncToInt(double value) { return static_cast<int32_t>(saturatingTrunc(value, kIntLimit)); }

// a / b truncated toward zero (b != 0), in a 32-bit division where both sides fit one: the
// same quotient, a good deal cheaper than the 64-bit one on most CPUs.
inline int64_t divideTruncating(int64_t a, int64_t b) {
    if (a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b) && b != -1)
        return static_cast<int32_t>(a) / static_cast<int32_t>(b);
    return a / b;
}

// The whole part of a 16.16 value, rounding toward minus infinity: the pixel column or texel.
// (C++17 leaves the shift of a negative value to the compiler; every compiler we build with
// shifts arithmetically, and this check keeps it that way.)
static_assert((Fixed(-1) >> 1) == -1, "columns need an arithmetic shift right");
inline int64_t fixedToInt(Fixed value) { return value >> kFixedShift; }

#pragma once
#include <cstdint>

// Blend factors of the fades: a float ramp truncated toward zero, handed to Bitmap::crossFade,
// which clamps it to 0..255. Clamping the float to a small range first changes no factor that
// crossFade would see, and keeps the conversion to int defined for a fade of zero length
// (a division by zero gives an infinity or NaN).
inline int32_t truncateFactor(float x) {
    if (x != x) return 0;  // NaN: 0/0 at the start of a zero-length fade
    if (x < -1024.0f) return -1024;
    if (x > 1024.0f) return 1024;
    return int32_t(x);
}

// trunc((t - start) * 254 / (end - start)), in float: 0 at the start of a fade, 253 just
// before its end.
inline int32_t rampFactor(float t, float start, float end) {
    return truncateFactor((t - start) * 254 / (end - start));
}

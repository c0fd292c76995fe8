#pragma once
#include <cstdint>
#include "core/PixelOps.h"

// The transparent fillers' blends of one pixel word with one texel. Every rule treats the four
// bytes of 0xAARRGGBB as independent 8-bit channels, the top byte included, and keeps them apart
// inside one 32-bit register, so a pixel costs a handful of integer operations and never a
// per-byte loop. (The saturating add is pixelops::addSaturate, shared with the runtime.)

// Per byte (a >> 1) + (b >> 1): dropping each byte's lowest bit first keeps every sum below 256.
inline uint32_t averageHalves(uint32_t a, uint32_t b) {
    return ((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu);
}

// Per byte (a * m + b * (255 - m)) >> 8 for a weight m of 0..255. Two bytes at a time sit in
// 16-bit lanes; a lane holds at most 255 * 255 = 65025, so the lanes never spill into each other.
inline uint32_t blendWeighted(uint32_t a, uint32_t b, uint32_t m) {
    const uint32_t n = 255u - m;
    const uint32_t evenLanes = (a & 0x00FF00FFu) * m + (b & 0x00FF00FFu) * n;
    const uint32_t oddLanes = ((a >> 8) & 0x00FF00FFu) * m + ((b >> 8) & 0x00FF00FFu) * n;
    return ((evenLanes >> 8) & 0x00FF00FFu) | (oddLanes & 0xFF00FF00u);
}

#pragma once
#include <cstdint>

// Pixel arithmetic on 0xAARRGGBB words. Every rule treats the four bytes as independent 8-bit
// channels, the top byte included, and keeps them apart inside one 32- or 64-bit register
// (SWAR), so a pixel costs a handful of integer operations and never a per-byte loop.

// Per byte min(255, a + b).
inline uint32_t addSaturated(uint32_t a, uint32_t b) {
    // Add the low seven bits of each byte; the top bit of each byte is added separately so that
    // no carry crosses into the next byte.
    const uint32_t low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
    const uint32_t sum = low ^ ((a ^ b) & 0x80808080u);
    // A byte overflowed when the carry out of its bit 7 is set: majority of a7, b7 and the carry
    // into bit 7 (bit 7 of `low`).
    const uint32_t overflow = ((a & b) | ((a | b) & low)) & 0x80808080u;
    // 0x80 -> 0xFF in each overflowing byte.
    return sum | ((overflow >> 7) * 0xFFu);
}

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

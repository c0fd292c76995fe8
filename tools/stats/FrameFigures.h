#pragma once
#include <cstdint>
#include <vector>

// Figures of one frame of 0x00RRGGBB words, as a viewer would judge it.
//
// A pixel is lit when its studio-range luma (16 black to 235 white, BT.601 weights) is above
// 32: dark blue or dim grey a viewer sees as black is not lit. A frame is still when almost
// none of its pixels moved in luma since the frame before.
struct FrameFigures {
    double litShare = 0;        // lit pixels / all pixels
    double saturatedShare = 0;  // lit pixels with a channel at 255 / lit pixels (0 when none)
    double meanLuma = 0;        // mean full-range luma, 0 black to 255 white
    bool still = false;         // only meaningful with a previous frame
};

class FrameMeter {
public:
    static constexpr int kLitLuma = 32;
    // A pixel moved when its luma changed by more than this many levels.
    static constexpr int kMovedLuma = 4;
    // A frame with at most this share of moved pixels is still.
    static constexpr double kStillShare = 0.002;

    static int luma(uint32_t pixel);
    // Full-range luma, 0 to 255 (BT.601 weights, rounded): what a viewer calls brightness.
    static int fullLuma(uint32_t pixel);

    // Measures width x height pixels (rows `stride` words apart). previous: compare with the
    // last frame measured; false starts a new run (a new part).
    FrameFigures measure(const uint32_t* pixels, int width, int height, int stride, bool previous);

private:
    std::vector<uint8_t> lastLuma_;
};

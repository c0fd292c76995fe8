/*
 * Pairs a picture writer with a two-channel sound writer, finishing the pictures first.
 */
#include "RawVideo.h"

RawVideo::RawVideo(const std::string& y4mPath, const std::string& wavPath, int width, int height, int fps,
                   int rate)
    : y4m_(y4mPath, width, height, fps), wav_(wavPath, rate, 2) {}

void RawVideo::finish() {
    y4m_.finish();
    wav_.finish();
}

#pragma once
#include <cstddef>
#include <cstdint>

// Where a capture's frames and sound go: an encoder or raw files. Frames arrive at the size
// given when the sink was made, as 0xAARRGGBB words (the top byte is not alpha and is ignored).
// Sound is interleaved stereo int16 at 44100 Hz: each frame's share, the samples that play while
// it is on screen. Failures throw FatalError naming the file.
class VideoSink {
public:
    virtual ~VideoSink() = default;
    virtual void writeAudio(const int16_t* samples, size_t count) = 0;
    virtual void writeFrame(const uint32_t* pixels) = 0;
    // Completes the files; nothing may be written after.
    virtual void finish() = 0;
};

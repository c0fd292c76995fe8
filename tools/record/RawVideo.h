#pragma once
#include <string>

#include "VideoSink.h"
#include "WavWriter.h"
#include "Y4mWriter.h"

// The capture without an encoder: frames to a Y4M file, sound to a WAV file beside it.
class RawVideo : public VideoSink {
public:
    RawVideo(const std::string& y4mPath, const std::string& wavPath, int width, int height, int fps,
             int rate);

    void writeAudio(const int16_t* samples, size_t count) override { wav_.write(samples, count); }
    void writeFrame(const uint32_t* pixels) override { y4m_.write(pixels); }
    void finish() override;

private:
    Y4mWriter y4m_;
    WavWriter wav_;
};

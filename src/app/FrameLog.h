#pragma once
#include <cstdio>
#include <memory>
#include <string>

class Bitmap;

// A line for every frame the live program shows, for the tests that watch it from outside
// (the show itself never needs one): written only when VELLATROX_FRAME_LOG names a file.
//
//   frame TIME PART TRANSITION ORDER ROW LUMA
//   TIME: the show time of the frame in seconds; PART: the show position (-1 the intro);
//   TRANSITION: 1 when the frame is a transition; ORDER ROW: the music position; LUMA: the
//   frame's mean brightness, 0-255 (0.299 R + 0.587 G + 0.114 B).
//
// Other lines are notes ("reloaded", "kept"), one word first. Every line is flushed at once.
class FrameLog {
public:
    // The log the environment asks for, or null.
    static std::unique_ptr<FrameLog> fromEnvironment();
    explicit FrameLog(std::FILE* file) : file_(file) {}
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void frame(double seconds, int part, bool transition, int order, int row, const Bitmap& picture);
    void note(const std::string& text);

    // The mean brightness of a picture, 0-255.
    static double meanLuma(const Bitmap& picture);

private:
    std::FILE* file_;
};

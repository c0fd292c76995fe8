#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "VideoSink.h"

// The capture encoded by ffmpeg in one pass. Pictures go to ffmpeg's standard input and sound
// to a second pipe (its descriptor 3), both raw: no temporary file the size of the
// soundtrack, and the sound is the very stream the show's sync events were read from.
//
// ffmpeg reads its two inputs on threads of their own, and each frame's sound is written
// before its picture, so sound is always slightly ahead: ffmpeg never waits for the sound pipe
// while this side is blocked on the picture pipe.
class FfmpegVideo : public VideoSink {
public:
    // Starts `ffmpeg` (found on the PATH) with an argument vector, never through a shell.
    // Throws FatalError when it cannot be started.
    FfmpegVideo(const std::string& outPath, int width, int height, int fps, int rate);
    ~FfmpegVideo() override;

    FfmpegVideo(const FfmpegVideo&) = delete;
    FfmpegVideo& operator=(const FfmpegVideo&) = delete;

    void writeAudio(const int16_t* samples, size_t count) override;
    void writeFrame(const uint32_t* pixels) override;
    // Closes both pipes and waits for ffmpeg; throws FatalError when it did not succeed.
    void finish() override;

    // The argument vector ffmpeg is started with (argv[0] included).
    static std::vector<std::string> arguments(const std::string& outPath, int width, int height,
                                              int fps, int rate);

private:
    void writeAll(int& fd, const void* data, size_t bytes, const char* what);
    void closePipes();
    int wait();

    std::string outPath_;
    size_t frameBytes_;
    pid_t pid_ = -1;
    int video_ = -1;  // our ends of the two pipes
    int audio_ = -1;
};

// Whether an executable of this name is in a folder of the PATH.
bool onPath(const char* name);

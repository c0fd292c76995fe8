#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "VideoSink.h"
#include "core/OutputFile.h"

// The capture encoded by ffmpeg in one pass: raw pictures through a pipe to its standard
// input, the sound from a temporary WAV file written before ffmpeg starts. ffmpeg writes a
// temporary file beside the output, which becomes the output only when ffmpeg succeeded and
// wrote something; ffmpeg runs in a process group of its own, so a Ctrl-C meant for the
// capture reaches the capture alone, which then ends ffmpeg's input cleanly.
//
// Why not a second pipe for the sound: ffmpeg opens its inputs one after the other and reads
// each until it knows its format, and a sound pipe can only be fed by rendering frames, whose
// pictures it is not reading yet. Both pipes block and the capture hangs (it did, at 60 fps).
// A file it can read as far ahead as it likes leaves ffmpeg a single pipe, which can never
// deadlock. The sound is the device-less player's rendering of the same range, cut where the
// capture's own player cuts it (MusicWav.h), so it is the soundtrack the sync events followed.
class FfmpegVideo : public VideoSink {
public:
    // Renders the sound of show time [from, to) from musicPath, then starts `ffmpeg` (found on
    // the PATH) with an argument vector, never through a shell. Throws FatalError when either
    // fails.
    FfmpegVideo(const std::string& outPath, int width, int height, int fps, const char* musicPath,
                double from, double to);
    ~FfmpegVideo() override;

    FfmpegVideo(const FfmpegVideo&) = delete;
    FfmpegVideo& operator=(const FfmpegVideo&) = delete;

    // The sound is in the file already.
    void writeAudio(const int16_t*, size_t) override {}
    void writeFrame(const uint32_t* pixels) override;
    // Closes the picture pipe, waits for ffmpeg and puts its output in place; throws
    // FatalError (and keeps nothing) when ffmpeg failed or wrote an empty file.
    void finish() override;

    // The argument vector ffmpeg is started with (argv[0] included). The container is chosen
    // from the name asked for, not from writePath, which may be a temporary or the device a
    // link points at; written in place (a device, a FIFO) it is one that needs no seeking back.
    static std::vector<std::string> arguments(const std::string& askedFor, const std::string& writePath,
                                              bool inPlace, int width, int height, int fps,
                                              const std::string& soundPath);

private:
    void writeAll(const void* data, size_t bytes);
    void closePipe();
    int wait();

    std::string outPath_;
    OutputFile output_;      // where ffmpeg writes: beside outPath_, or in place
    std::string soundPath_;  // the temporary WAV, removed when ffmpeg is done
    size_t frameBytes_;
    pid_t pid_ = -1;
    int video_ = -1;  // our end of the picture pipe
};

// Whether an executable of this name is in a folder of the PATH.
bool onPath(const char* name);

#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/HeardPosition.h"
#include "platform/ModuleRenderer.h"
#include "platform/MusicFailure.h"
#include "runtime/MusicPlayer.h"

// The show's music through SDL audio: 44100 Hz stereo, rendered by libopenmpt inside SDL's
// audio callback, so a slow video frame never starves the sound. The position it reports is
// the row being heard, not the row being rendered.
//
// Everything shared with the callback (the module, the position ring, the frame counts) is
// touched only with the audio device locked.
class SdlMusicPlayer : public MusicPlayer {
public:
    SdlMusicPlayer() = default;
    ~SdlMusicPlayer() override;

    SdlMusicPlayer(const SdlMusicPlayer&) = delete;
    SdlMusicPlayer& operator=(const SdlMusicPlayer&) = delete;

    // Opens the audio device, then loads the module. Either failure prints the player's error
    // line, shuts SDL audio down and throws FatalError.
    bool load(const char* path) override;
    // Opens the audio device ahead of load, printing nothing: false with SDL's reason when
    // there is none (and SDL audio shut down again), so a caller can choose to go without.
    bool openDevice(std::string& why);
    bool play() override;
    bool playFrom(int order, int row) override;
    bool stop() override;
    bool release() override;
    int currentOrder() override { return heard().order; }
    int currentRow() override { return heard().row; }

    // Holds the music (and the position it reports) until resume.
    void pause();
    void resume();
    bool paused() const { return paused_; }
    // Moves the song to seconds from its start; the position reported is the new one at once.
    void seekSeconds(double seconds);
    // Keeps playing (and reporting positions) in silence, or aloud again.
    void setSilent(bool silent);
    bool silent() const { return silent_; }

    // For tests:
    // The frames the callback has rendered so far, and the position of the last of them.
    int64_t renderedFrames();
    HeardPosition::Position renderedPosition();
    // Frames handed to SDL but not yet at the speaker.
    int64_t queuedFrames();

private:
    static void audioCallback(void* self, uint8_t* stream, int bytes);
    void fill(int16_t* out, size_t frames);
    HeardPosition::Position heard();
    int64_t queuedFramesLocked() const;
    [[noreturn]] void fail(MusicError code, const char* text, const std::string& detail);

    bool audioStarted_ = false;  // SDL's audio subsystem is initialised
    bool paused_ = false;
    HeardPosition::Position held_;  // reported while paused
    uint32_t device_ = 0;

    // Shared with the callback.
    std::unique_ptr<ModuleRenderer> module_;
    HeardPosition positions_;
    int64_t rendered_ = 0;
    uint64_t lastCallbackTicks_ = 0;  // when SDL took the last chunk
    int64_t lastChunkFrames_ = 0;
    bool silent_ = false;
};

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "runtime/OutputDriver.h"

class FrameClock;
class OfflineMusicPlayer;

// A display without a screen, for every run of the show that nobody watches live (the tests,
// the offline capture, the soak, the benchmarks). open() makes a surface of the asked size in
// memory; show() ends a frame: it steps the frame clock (when one is attached), renders the
// music up to the clock's new time (when a player is attached) and hands the frame and its
// sound to the caller, or keeps a copy of it. Keys are whatever the caller feeds in.
class HeadlessDisplay : public OutputDriver {
public:
    // Frame n (counted from 0, or the stepped clock's frame) is on the surface; audio holds the
    // interleaved stereo samples that play while it is on screen (empty without a player).
    using FrameHandler =
        std::function<void(int64_t n, const Bitmap& surface, const std::vector<int16_t>& audio)>;
    enum class Keep { None, Latest, All };

    // A size that is not positive or larger than this on a side makes open() throw FatalError.
    static constexpr int kMaxSide = 4096;
    // A show that waits for a key nobody feeds (a test that got its frame count wrong) would
    // wait for ever; after this many polls without a frame in between, a key is pressed and
    // logged as "key (poll limit)".
    static constexpr int64_t kPollLimit = 1000000;

    // The value of every pixel of a newly opened surface (0: the bands around a letterboxed
    // frame stay black).
    void fillOnOpen(uint32_t value) { fill_ = value; }
    // show() steps clock and then renders music up to its time; either may be null.
    void pace(FrameClock* clock, OfflineMusicPlayer* music = nullptr);
    void onOpen(std::function<void(int width, int height)> handler) { onOpen_ = std::move(handler); }
    void onFrame(FrameHandler handler) { onFrame_ = std::move(handler); }
    // Copies of shown surfaces: none (the default), the latest only, or every one in order.
    void keepFrames(Keep keep) { keep_ = keep; }
    // The calls received, as short words ("open 512x384 fullscreen 32", "key", "close").
    // Polls that find no key are not logged.
    void logCalls(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // Keys: one is waiting from now on, once `frames` frames have been shown, or whenever
    // `test` says so. A key stays waiting until readKey() takes it; giving a new rule for when
    // a key comes (the next run of a show) drops a key still waiting from the last.
    void pressKey() { keyWaiting_ = true; }
    void pressKeyAfterFrames(int64_t frames) {
        keyWaiting_ = false;
        keyAfterFrames_ = frames;
    }
    void pressKeyWhen(std::function<bool()> test) {
        keyWaiting_ = false;
        keyTest_ = std::move(test);
    }

    int open(int width, int height, int windowed, int bits) override;
    void reopen() override;
    void show() override;
    // Copies what fits of b onto the surface, then shows it.
    void showBitmap(Bitmap& b) override;
    bool keyPressed() override;
    KeyState readKey() override;
    void close() override;
    Bitmap* frameBitmap() override { return surface_.get(); }

    int64_t framesShown() const { return framesShown_; }
    const std::vector<std::vector<uint32_t>>& frames() const { return frames_; }
    bool isOpen() const { return open_; }

private:
    void log(const std::string& what) {
        if (log_) log_(what);
    }

    std::unique_ptr<Bitmap> surface_;
    uint32_t fill_ = 0;
    FrameClock* clock_ = nullptr;
    OfflineMusicPlayer* music_ = nullptr;
    std::vector<int16_t> audio_;  // one frame's samples; keeps its capacity from frame to frame
    std::function<void(int, int)> onOpen_;
    FrameHandler onFrame_;
    std::function<void(const std::string&)> log_;
    Keep keep_ = Keep::None;
    std::vector<std::vector<uint32_t>> frames_;

    bool keyWaiting_ = false;
    int64_t keyAfterFrames_ = -1;  // never
    std::function<bool()> keyTest_;
    int64_t pollsSinceShow_ = 0;
    int64_t framesShown_ = 0;
    bool open_ = false;
};

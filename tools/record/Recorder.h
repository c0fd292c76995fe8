#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordOptions.h"
#include "VideoSink.h"

class Bitmap;
class CaptureMusic;
class ContactSheet;
class Demo;
class Progress;

// Decides what becomes of each frame the show puts on screen: written to the video when it
// lies in the range, saved as a still when it is the frame on screen at a still's time, shrunk
// into the contact sheet every few seconds. Every frame from the start of the show is rendered
// whether or not it is kept, because parts carry state from one frame to the next. The capture's
// headless display hands it the frames (see RecordMain).
class Recorder {
public:
    // Makes the video sink once the display's size (already enlarged) and the frames to be
    // written, [first, end), are known.
    using VideoFactory =
        std::function<std::unique_ptr<VideoSink>(int width, int height, int64_t first, int64_t end)>;

    // drawn: the bits WatchedPart sets for the parts that drew (see watchParts); the recorder
    // clears them after every frame. makeVideo and sheet may be empty when not asked for.
    Recorder(const RecordOptions& options, const Demo& demo, const CaptureMusic& music, uint32_t* drawn,
             VideoFactory makeVideo, ContactSheet* sheet, Progress& progress);

    // The display was opened at width x height (the letterboxed 512 x 384 for this show).
    void displayOpened(int width, int height);
    // Frame n is on the display surface; audio holds the interleaved stereo samples that play
    // while it is on screen (from n / fps to (n + 1) / fps).
    void frameShown(int64_t n, const Bitmap& display, const std::vector<int16_t>& audio);
    // True once the capture has every frame it needs (or the show has ended).
    bool finished() const;

    // 250 rows of thumbnails: a sheet still a PNG viewers open, and a few hundred megabytes of
    // thumbnails at most.
    static constexpr int kMaxThumbnails = 1000;

    // Completes the video and the sheet. Throws FatalError when a still's time was never
    // reached, after everything that was captured has been written.
    void finish();

    // After a stop request: completes the video with the frames written so far and returns
    // true, or removes it (nothing written, or its writer failed) and returns false with the
    // reason in why. Stills already saved stay; the sheet is not written.
    bool finishPartial(std::string& why);

    int64_t framesRendered() const { return rendered_; }
    int64_t framesWritten() const { return written_; }
    // What was written, for the closing line.
    std::string summary() const;

private:
    struct PlannedStill {
        int64_t frame;
        double time;
        std::string path;
    };

    const uint32_t* enlarged(const Bitmap& display);
    void saveStills(int64_t n, const Bitmap& display);
    void takeThumbnail(int64_t n, const Bitmap& display, uint32_t drawn);
    std::string caption(int64_t n, uint32_t drawn) const;
    int64_t thumbnailFrame(int k) const;

    RecordOptions options_;
    const Demo& demo_;
    const CaptureMusic& music_;
    uint32_t* drawn_;
    VideoFactory makeVideo_;
    ContactSheet* sheet_;
    Progress& progress_;

    std::unique_ptr<VideoSink> video_;
    int64_t videoFirst_ = 0, videoEnd_ = 0;  // frames [videoFirst_, videoEnd_) are written
    std::vector<PlannedStill> stills_;       // by frame
    size_t nextStill_ = 0;
    int nextThumbnail_ = 0;
    int64_t lastNeeded_ = 0;

    std::vector<uint32_t> enlarged_;
    int64_t enlargedFrame_ = -1;  // which frame enlarged_ holds

    int64_t rendered_ = 0;
    int64_t written_ = 0;
    int stillsWritten_ = 0;
};

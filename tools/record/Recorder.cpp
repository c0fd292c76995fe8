/*
 * Picks, out of the frames a show draws, those that go into a video, still pictures and a contact
 * sheet. The constructor turns the requested times into frame numbers, displayOpened fits them to
 * the show's real length and starts the video, frameShown hands each frame to the outputs that
 * want it, and finish or finishPartial closes them. Frames must arrive from 0 upwards without
 * gaps, because the positions in the still and thumbnail lists only move forward. The video range
 * excludes its end frame, while lastNeeded_ is itself still needed.
 */
#include "Recorder.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "CaptureMusic.h"
#include "Enlarge.h"
#include "FrameTimes.h"
#include "Progress.h"
#include "common/ContactSheet.h"
#include "core/Bitmap.h"
#include "image/PngWriter.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "core/FatalError.h"

namespace {
// Stands for "no end asked for". It is tested before any arithmetic on it, and std::min against
// the show's length replaces it with a real end.
constexpr int64_t kOpenEnded = std::numeric_limits<int64_t>::max();
}

Recorder::Recorder(const RecordOptions& options, const Demo& demo, const CaptureMusic& music, uint32_t* drawn,
                   VideoFactory makeVideo, ContactSheet* sheet, Progress& progress)
    : options_(options),
      demo_(demo),
      music_(music),
      drawn_(drawn),
      makeVideo_(std::move(makeVideo)),
      sheet_(sheet),
      progress_(progress) {
    int fps = options_.fps;
    // Both bounds round up to a frame: --from 2.5 --to 5 at 60 fps gives frames 150 to 299, with
    // videoEnd_ at 300, so a second capture starting at 5 repeats none of them.
    videoFirst_ = firstFrameFrom(options_.from, fps);
    videoEnd_ = options_.hasEnd() ? firstFrameFrom(options_.to, fps) : kOpenEnded;

    // A still rounds down instead, to the picture on screen at that moment: 2.51 s at 60 fps is
    // frame 150, where --from 2.51 would start at 151.
    for (const RecordOptions::Still& s : options_.stills)
        stills_.push_back({frameShownAt(s.time, fps), s.time, s.path});
    // saveStills walks this list once, so it must ascend by frame; stills on the same frame keep
    // their command line order.
    std::stable_sort(stills_.begin(), stills_.end(),
                     [](const PlannedStill& a, const PlannedStill& b) { return a.frame < b.frame; });

    // The run lasts as long as its most demanding output. With --to 5 and a still at 8 s at 60 fps
    // this becomes 480, although the video ends with frame 299.
    lastNeeded_ = -1;
    if (makeVideo_ || sheet_) lastNeeded_ = videoEnd_ == kOpenEnded ? kOpenEnded : videoEnd_ - 1;
    if (!stills_.empty()) lastNeeded_ = std::max(lastNeeded_, stills_.back().frame);
}

// Multiplying from the start, rather than adding the spacing repeatedly, keeps rounding errors
// from building up. From 10 s, every 4 s, k = 2 is 18 s, or frame 1080 at 60 fps.
int64_t Recorder::thumbnailFrame(int k) const {
    return frameShownAt(options_.from + k * options_.every, options_.fps);
}

void Recorder::displayOpened(int width, int height) {
    // The time script has been read by now, so the show's length is known: the intro, then
    // parts until the latest end time.
    int64_t naturalEnd = 0;  // frames the show draws; none without parts
    if (demo_.partCount > 0) {
        float end = Demo::kIntroEnd;
        for (int i = 0; i < demo_.partCount; ++i) end = std::max(end, demo_.parts[i]->end);
        // lastFrameOf gives an index, so one more makes it a count. Starting from the intro's end
        // keeps early-ending parts from shortening the show below the intro.
        naturalEnd = lastFrameOf(end, options_.fps) + 1;
    }
    // A still the show never reaches is refused now, before any frame is rendered.
    if (!stills_.empty() && stills_.back().frame > naturalEnd - 1) {
        // The list is sorted, so if the last still is within the show, so are the others.
        const PlannedStill& s = stills_.back();
        char text[160];
        std::snprintf(text, sizeof text, "not written: the show ends at %.2f s, before the still at %.2f s",
                      double(std::max<int64_t>(naturalEnd - 1, 0)) / options_.fps, s.time);
        throw FatalError(s.path + ": " + text);
    }
    int64_t last = std::min(lastNeeded_, naturalEnd - 1);
    progress_.setTotal(last + 1);

    int scale = options_.scale;
    if (scale > 1) enlarged_.resize(size_t(width) * size_t(scale) * size_t(height) * size_t(scale));
    if (makeVideo_) {
        // The end must be finite before the factory sees it: the ffmpeg writer divides it by the
        // frame rate to know how much sound to render.
        videoEnd_ = std::min(videoEnd_, naturalEnd);
        if (videoFirst_ >= videoEnd_) {
            char text[128];
            std::snprintf(text, sizeof text, "nothing to write: the show ends at %.2f s",
                          double(std::max<int64_t>(naturalEnd - 1, 0)) / options_.fps);
            throw FatalError(options_.out + ": " + text);
        }
        video_ = makeVideo_(width * scale, height * scale, videoFirst_, videoEnd_);
    }
    if (sheet_) {
        // Counting stops one past the limit, which is enough to detect too many without looping
        // long over a tiny spacing.
        int count = 0;
        while (thumbnailFrame(count) <= last && count <= kMaxThumbnails) ++count;
        if (count > kMaxThumbnails) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "a thumbnail every %g s makes more than %d: give a longer --every", options_.every,
                          kMaxThumbnails);
            throw FatalError(options_.sheet + ": " + text);
        }
        // A thumbnail is the show's frame at half size, without the display's letterbox bands.
        sheet_->reserve(count, std::min(width, demo_.width) / 2, std::min(height, demo_.height) / 2);
    }
}

// Enlarges at most once per frame, however many outputs ask. rendered_ marks which frame the
// buffer holds, so frameShown must update it first. The result is overwritten when a later frame
// is enlarged.
const uint32_t* Recorder::enlarged(const Bitmap& display) {
    if (options_.scale == 1) return display.pixels;
    if (enlargedFrame_ != rendered_) {
        enlarge(display.pixels, display.width, display.height, options_.scale, enlarged_.data());
        enlargedFrame_ = rendered_;
    }
    return enlarged_.data();
}

void Recorder::frameShown(int64_t n, const Bitmap& display, const std::vector<int16_t>& audio) {
    // Read and cleared on every frame, wanted or not, so that a caption names only the parts drawn
    // on its own frame.
    uint32_t drawn = *drawn_;
    *drawn_ = 0;
    rendered_ = n + 1;

    // Sound outside the range is dropped along with its picture, so both start together.
    if (video_ && n >= videoFirst_ && n < videoEnd_) {
        video_->writeAudio(audio.data(), audio.size());
        video_->writeFrame(enlarged(display));
        ++written_;
    }
    saveStills(n, display);
    // The end is tested because a later still can keep the run going past --to, where the sheet
    // must take nothing more.
    if (sheet_ && (videoEnd_ == kOpenEnded || n < videoEnd_) && thumbnailFrame(nextThumbnail_) <= n)
        takeThumbnail(n, display, drawn);
    progress_.frameDone(rendered_);
}

void Recorder::saveStills(int64_t n, const Bitmap& display) {
    // Frames arrive one by one from 0, so every still is met on its own frame.
    for (; nextStill_ < stills_.size() && stills_[nextStill_].frame == n; ++nextStill_) {
        const PlannedStill& s = stills_[nextStill_];
        std::string error;
        if (!writePng(s.path.c_str(), enlarged(display), display.width * options_.scale,
                      display.height * options_.scale, &error))
            throw FatalError(error);
        ++stillsWritten_;
    }
}

// Works on the display's own pixels, before any enlargement. At a spacing of 0.01 s and 60 fps,
// thumbnails 0 and 1 both fall on frame 0, so the closing loop moves on to number 2, on frame 1.
void Recorder::takeThumbnail(int64_t n, const Bitmap& display, uint32_t drawn) {
    // The show's frame sits centred in the display; the thumbnail leaves the bands out.
    int frameHeight = std::min(display.height, demo_.height);
    // A 300-row show in a 384-row display starts at row 42.
    int top = (display.height - frameHeight) / 2;
    sheet_->addHalved(display.pixels + size_t(top) * size_t(display.width), display.width, caption(n, drawn));
    // Thumbnails closer together than a frame would all be this frame: one is enough.
    while (thumbnailFrame(nextThumbnail_) <= n) ++nextThumbnail_;
}

// Frame 4530 at 60 fps is 75.5 s and reads "1:15.50", followed by the parts whose bits are set in
// drawn; with none set, the time stands alone.
std::string Recorder::caption(int64_t n, uint32_t drawn) const {
    double t = double(n) / options_.fps;
    int minutes = int(t / 60.0);
    char text[64];
    std::snprintf(text, sizeof text, "%d:%05.2f", minutes, t - 60.0 * minutes);
    std::string s = text;
    const char* join = "  ";
    for (int i = 0; i < demo_.partCount; ++i) {
        if (!(drawn & (1u << i))) continue;
        s += join;
        s += "#" + std::to_string(i + 1);  // parts count from 1, as the viewer and --part do
        if (demo_.parts[i]->label && *demo_.parts[i]->label) s += std::string(" ") + demo_.parts[i]->label;
        join = " \u2192 ";  // a transition: the outgoing part, then the incoming one
    }
    return s;
}

// With an open end the frame test can never succeed, so the music stopping ends the run. With --to
// 5 at 60 fps it succeeds once 300 frames are rendered.
bool Recorder::finished() const { return music_.stopped() || rendered_ > lastNeeded_; }

// The video and the sheet are completed before a missed still is reported, so that error does not
// cost them.
void Recorder::finish() {
    if (rendered_ == 0) throw FatalError("the show drew no frame: it has no parts");
    if (video_) video_->finish();
    if (sheet_) sheet_->write();
    if (nextStill_ < stills_.size()) {
        const PlannedStill& s = stills_[nextStill_];
        char text[160];
        std::snprintf(text, sizeof text, "the show ended at %.2f s, before the still at %.2f s",
                      double(rendered_) / options_.fps, s.time);
        throw FatalError(s.path + ": not written: " + text);
    }
}

// Saves only the video of an interrupted run: stills already written stay, and the sheet is not
// written. A FatalError from the writer becomes the reason in why, and the writer is destroyed.
bool Recorder::finishPartial(std::string& why) {
    if (!video_) {
        why = "no video was started";
        return false;
    }
    if (written_ == 0) {
        video_.reset();  // discards what the writer began
        why = "no frame of the video was written yet";
        return false;
    }
    try {
        video_->finish();
    } catch (const FatalError& e) {
        video_.reset();
        why = e.what();
        return false;
    }
    return true;
}

std::string Recorder::summary() const {
    std::string s;
    auto add = [&s](const std::string& part) { s += (s.empty() ? "" : ", ") + part; };
    if (video_) add(std::to_string(written_) + " video frames");
    // The path is named only when a single still was asked for and written: "1 still to a.png",
    // but "2 stills".
    if (!stills_.empty())
        add(std::to_string(stillsWritten_) + " still" +
            (stillsWritten_ == 1 && stills_.size() == 1 ? " to " + stills_[0].path
             : stillsWritten_ == 1                      ? ""
                                                        : "s"));
    if (sheet_) add("a sheet of " + std::to_string(sheet_->count()) + " thumbnails to " + options_.sheet);
    return s.empty() ? "nothing" : s;
}

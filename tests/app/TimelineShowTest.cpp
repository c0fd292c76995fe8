// The timeline of the show itself: its events stand where the show fires them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Show.h"
#include "app/ShowReplay.h"
#include "app/Timeline.h"
#include "platform/HeadlessDisplay.h"
#include "platform/ModuleRenderer.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/Clock.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/DemoRunner.h"
#include "script/ActionTable.h"

namespace {

bool haveData() {
    struct stat st;
    return ::stat(VT_DATA_TREE "/gurka.tsc", &st) == 0;
}

struct Fired {
    int part;
    double time;
    std::string name;
};

// Stands in for a part of the show and notes each event the runner hands it, with the show
// time of the frame.
class EventSpy : public DemoPart {
public:
    EventSpy(DemoPart* inner, int index, Demo& demo, std::vector<Fired>& log)
        : inner_(inner), index_(index), demo_(demo), log_(log) {
        label = inner->label;
    }
    ~EventSpy() override { delete inner_; }
    void init(Bitmap* frame) override {
        inner_->start = start;
        inner_->end = end;
        inner_->init(frame);
        actions = inner_->actions;
        label = inner_->label;
    }
    void render(Bitmap* target, float t) override { inner_->render(target, t); }
    void onAction(int action) override {
        const char* name = actions ? actions->actionName(action) : nullptr;
        log_.push_back({index_, demo_.clock->seconds(), name ? name : ""});
        inner_->onAction(action);
    }

private:
    DemoPart* inner_;
    int index_;
    Demo& demo_;
    std::vector<Fired>& log_;
};

TEST(TimelineOfTheShow, EachEventStandsWhereTheShowFiresIt) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    ASSERT_EQ(0, ::chdir(VT_DATA_TREE));
    // Through the crater into the particle scenes, past their FLASHWHITE (order 14).
    const double until = 112.0;
    std::vector<Fired> fired;
    Timeline timeline;
    ::testing::internal::CaptureStdout();  // the show's trace lines
    {
        OwnedShow show(buildShow());
        Demo* demo = show.get();
        for (int i = 0; i < demo->partCount; ++i) demo->parts[i] = new EventSpy(demo->parts[i], i, *demo, fired);
        // The transitions were made for the parts they join; they draw whatever parts they are handed.
        OfflineMusicPlayer music;
        HeadlessDisplay memory;
        DemoRunner runner(&memory, &music);
        runner.prepare(demo, kTimeScriptPath, kMusicPath);

        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(readMusicFile(kMusicPath, bytes, error)) << error;
        std::unique_ptr<ModuleRenderer> song = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(song) << error;
        timeline.rebuild(*demo, song.get());
        replayShow(runner, until);
    }
    ::testing::internal::GetCapturedStdout();

    // Every tick that fires before `until` is one event the show delivered on the first frame at
    // or after its time, and the show delivered no other.
    std::vector<Timeline::Tick> firing;
    for (const Timeline::Tick& t : timeline.ticks())
        if (t.fires && t.time < until - 1.0) firing.push_back(t);
    std::vector<Fired> seen;
    for (const Fired& f : fired)
        if (f.time < until - 1.0) seen.push_back(f);
    ASSERT_EQ(firing.size(), seen.size());
    int crater = 0, particles = 0, flashes = 0;
    for (size_t i = 0; i < firing.size(); ++i) {
        EXPECT_EQ(seen[i].part, firing[i].part) << "event " << i;
        EXPECT_EQ(seen[i].name, firing[i].name) << "event " << i;
        EXPECT_GE(seen[i].time, firing[i].time - 1e-6) << "event " << i << " " << firing[i].name;
        EXPECT_LT(seen[i].time, firing[i].time + 1.0 / kReplayFps + 1e-6) << "event " << i << " " << firing[i].name;
        crater += firing[i].part == 1;
        particles += firing[i].part == 2;
        flashes += firing[i].name == "FLASHWHITE";
    }
    EXPECT_GT(crater, 0);
    EXPECT_GT(particles, 0);
    EXPECT_EQ(flashes, 1);
}

}  // namespace

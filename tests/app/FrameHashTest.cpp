// The show's picture pinned down: the frames at fixed show times, rendered the way the recorder
// renders a still (the whole show from its first frame, through the program's runner, on the
// stepped clock at 10 frames per second with the device-less music), each 512 x 256 frame
// hashed and compared with the committed table tests/golden/frame-hashes.txt.
//
// A change to the picture that is meant rewrites the table: `make golden` (VT_UPDATE_GOLDEN=1
// runs this test in writing mode), and the commit says why the frames changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Show.h"
#include "platform/HeadlessDisplay.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"
#include "runtime/Transition.h"

namespace {

constexpr int kFps = 10;
const char* const kPartNames[kShowParts] = {"title",   "crater",      "particles", "greetings",
                                            "credits", "environment", "ending"};

struct Moment {
    double time = 0;
    std::string what;  // what is on screen: "intro", "part 1 crater", "transition 1 -> 2"
    uint64_t hash = 0;
};

// 64-bit FNV-1a over the frame's words, each as its four bytes from the lowest.
uint64_t frameHash(const uint32_t* words, size_t count) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 32; b += 8) {
            h ^= (words[i] >> b) & 0xFF;
            h *= 0x100000001b3ull;
        }
    return h;
}

// Where part i draws alone: after the intro or the transition into it, before the one out of it.
void aloneRange(const Demo& demo, int i, double& from, double& to) {
    from = i == 0 ? Demo::kIntroEnd : std::max(demo.parts[i]->start, demo.parts[i - 1]->end);
    const Transition* out = demo.outgoing(i);
    to = out ? demo.parts[i]->end - out->duration : demo.parts[i]->end;
}

std::string onScreen(const Demo& demo, double t) {
    if (t < Demo::kIntroEnd) return "intro";
    for (int i = 0; i < demo.partCount; ++i) {
        if (t >= demo.parts[i]->end) continue;
        const Transition* out = demo.outgoing(i);
        if (out && t >= demo.parts[i]->end - out->duration)
            return "transition " + std::to_string(i) + " -> " + std::to_string(i + 1);
        return "part " + std::to_string(i) + " " + kPartNames[i];
    }
    return "after the end";
}

double onFrameGrid(double t) { return std::round(t * kFps) / kFps; }

// The moments a new table holds: two in the intro, three spread over each part alone and over
// each transition.
std::vector<Moment> chooseMoments(const Demo& demo) {
    std::vector<Moment> moments;
    for (double t : {1.0, 2.5}) moments.push_back({t, "", 0});
    for (int i = 0; i < demo.partCount; ++i) {
        double from, to;
        aloneRange(demo, i, from, to);
        for (double f : {0.2, 0.5, 0.8}) moments.push_back({onFrameGrid(from + (to - from) * f), "", 0});
        if (const Transition* out = demo.outgoing(i)) {
            const double start = demo.parts[i]->end - out->duration;
            for (double f : {0.2, 0.5, 0.8})
                moments.push_back({onFrameGrid(start + out->duration * f), "", 0});
        }
    }
    return moments;
}

std::vector<Moment> readTable(const std::string& path, std::string& error) {
    std::vector<Moment> moments;
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the table";
        return moments;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Moment m;
        std::string word, hash;
        fields >> m.time;
        std::vector<std::string> words;
        while (fields >> word) words.push_back(word);
        if (fields.bad() || words.size() < 2) {
            error = path + ":" + std::to_string(number) + ": not \"time  what  hash\": " + line;
            return {};
        }
        hash = words.back();
        words.pop_back();
        for (const std::string& w : words) m.what += (m.what.empty() ? "" : " ") + w;
        m.hash = std::strtoull(hash.c_str(), nullptr, 16);
        moments.push_back(m);
    }
    return moments;
}

void writeTable(const std::string& path, const std::vector<Moment>& moments) {
    std::ofstream out(path);
    out << "# The show's frames at fixed times (10 frames per second on the stepped clock): time in\n"
           "# seconds, what is on screen, 64-bit FNV-1a hash of the 512 x 256 frame's words.\n"
           "# Written by `make golden`; tests/app/FrameHashTest.cpp compares the show with it.\n";
    for (const Moment& m : moments) {
        char text[128];
        std::snprintf(text, sizeof text, "%7.1f  %-24s  %016" PRIx64 "\n", m.time, m.what.c_str(), m.hash);
        out << text;
    }
}

// Plays the show until every moment's frame is hashed. choose: when the table is rewritten,
// the moments are picked once the time script is read.
void renderMoments(Demo* demo, std::vector<Moment>& moments, bool choose) {
    FrameClock clock(kFps);
    OfflineMusicPlayer music;
    HeadlessDisplay display;
    display.pace(&clock, &music);
    std::vector<int64_t> frames;
    size_t next = 0;
    display.onOpen([&](int, int) {
        if (choose) moments = chooseMoments(*demo);
        for (Moment& m : moments) {
            if (choose) m.what = onScreen(*demo, m.time);
            frames.push_back(int64_t(std::floor(m.time * kFps + 1e-6)));
        }
    });
    display.onFrame([&](int64_t n, const Bitmap& surface, const std::vector<int16_t>&) {
        const int top = (surface.height - demo->height) / 2;
        for (; next < frames.size() && frames[next] == n; ++next)
            moments[next].hash = frameHash(surface.pixels + size_t(top) * size_t(surface.width),
                                           size_t(demo->width) * size_t(demo->height));
    });
    display.pressKeyWhen([&] { return next == frames.size() && !frames.empty(); });
    demo->useClock(&clock);
    DemoRunner runner(&display, &music);
    runner.consoleInput = -1;
    testing::internal::CaptureStdout();  // the parts' trace lines
    runner.run(demo, kTimeScriptPath, kMusicPath);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(next, frames.size()) << "the show ended before the moment at " << moments[next].time << " s";
}

TEST(FrameHashes, TheShowDrawsTheFramesOfTheCommittedTable) {
    ASSERT_EQ(chdir(VT_DATA_TREE), 0) << "no data tree at " << VT_DATA_TREE;
    const bool update = std::getenv("VT_UPDATE_GOLDEN") != nullptr;
    std::vector<Moment> expected;
    if (!update) {
        std::string error;
        expected = readTable(VT_GOLDEN_TABLE, error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_FALSE(expected.empty()) << VT_GOLDEN_TABLE << " holds no moments";
        ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end(), [](const Moment& a, const Moment& b) {
            return a.time < b.time;
        })) << "the table's times must rise";
    }
    Demo* demo = buildShow();  // lives until the process ends
    std::vector<Moment> drawn = expected;
    renderMoments(demo, drawn, update);
    if (update) {
        writeTable(VT_GOLDEN_TABLE, drawn);
        std::printf("wrote %zu frame hashes to %s\n", drawn.size(), VT_GOLDEN_TABLE);
        return;
    }
    // The table still covers the intro, every part and every transition of the show (the
    // runner has read the time script).
    std::vector<std::string> shown;
    for (const Moment& m : expected) shown.push_back(m.what);
    std::vector<std::string> needed{"intro"};
    for (int i = 0; i < demo->partCount; ++i) {
        double from, to;
        aloneRange(*demo, i, from, to);
        needed.push_back(onScreen(*demo, (from + to) / 2));
        if (demo->outgoing(i)) needed.push_back(onScreen(*demo, demo->parts[i]->end - 1e-3));
    }
    for (const std::string& what : needed)
        EXPECT_NE(std::find(shown.begin(), shown.end(), what), shown.end()) << "no moment shows " << what;

    for (const Moment& m : expected) {
        EXPECT_EQ(onScreen(*demo, m.time), m.what) << "at " << m.time << " s";
        char hashes[64];
        std::snprintf(hashes, sizeof hashes, "%016" PRIx64 " drawn, %016" PRIx64 " expected",
                      drawn[&m - expected.data()].hash, m.hash);
        EXPECT_EQ(drawn[&m - expected.data()].hash, m.hash)
            << "frame at " << m.time << " s (" << m.what << "): " << hashes;
    }
}

}  // namespace

/*
 * Checks the music players that read tracker modules: one feeds an SDL audio device in real time,
 * the other renders on request up to a given show time. The tests write a small module or a broken
 * file to the temp folder, load it, start playback, and compare the reported order and row with
 * what the tempo predicts. Device tests have to sleep or poll and so allow ranges, while the
 * offline ones can name the exact frame. The SDL driver is chosen through a process-wide
 * environment variable, so each device test sets it before its player loads anything.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DummyDrivers.h"
#include "TinyXm.h"
#include "platform/OfflineMusicPlayer.h"
#include "platform/SdlMusicPlayer.h"
#include "core/FatalError.h"

namespace {

std::string tempPath(const std::string& name) { return ::testing::TempDir() + "vt_platform_" + name; }

// A failed write is only recorded as a test failure; the path is returned all the same, and the
// load that follows then fails too.
std::string writeTinyXm(const TinyXm& song, const std::string& name) {
    std::string path = tempPath(name);
    EXPECT_TRUE(song.write(path)) << path;
    return path;
}

// ---- failures, shared by both players ----------------------------------------------------

struct BadFile {
    const char* name;
    const char* contents;  // null: the file does not exist
    // The number expected between the parentheses of the "BASS Error(n)" line.
    int code;
};

// A file that is absent and one that is there but holds no bytes share code 2; bytes that are no
// module give 3.
const BadFile kBadFiles[] = {
    {"missing.xm", nullptr, 2},
    {"empty.xm", "", 2},
    {"junk.xm", "this is not a tracker module, nor any kind of audio at all\n", 3},
};

// Runs the same table against either player type. Each file gets a new player, destroyed at the
// end of its round, so no failure can leak state into the next one.
template <class Player>
void expectEachBadFileFails() {
    for (const BadFile& bad : kBadFiles) {
        std::string path = tempPath(bad.name);
        // A file left by an earlier run would make the "missing" case find something to open.
        std::remove(path.c_str());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the player opens it. An empty string still creates the file, with a
        // length of zero.
        if (bad.contents) std::ofstream(path, std::ios::binary) << bad.contents;

        Player player;
        std::string message;
        ::testing::internal::CaptureStdout();
        // If load does not throw, the message stays empty and the search for the path below fails,
        // so a silent success is caught as well.
        try {
            player.load(path.c_str());
        } catch (const FatalError& e) {
            message = e.what();
        }
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "bass used for module replaying\nBASS Error(" + std::to_string(bad.code) +
                           "): Can't play the file\n")
            << bad.name;
        EXPECT_NE(message.find(path), std::string::npos) << bad.name << ": " << message;
    }
}

TEST(MusicFailures, ABadFileEndsTheDevicePlayerWithTheErrorLine) {
    useDummyDrivers();
    expectEachBadFileFails<SdlMusicPlayer>();
    // The players are gone by now. SDL_WasInit returns the mask of the asked subsystems that are
    // still running, so zero means audio was shut down.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio left running after the failure";
}

TEST(MusicFailures, ABadFileEndsTheOfflinePlayerWithTheErrorLine) {
    expectEachBadFileFails<OfflineMusicPlayer>();
}

TEST(MusicFailures, NoSoundDeviceSaysSoAndHowToWatchWithout) {
    // The setting outlives this test, which is why the other device tests choose the dummy driver
    // again. The module written next is a valid one, leaving the driver as the only cause of
    // failure.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string path = writeTinyXm(TinyXm(), "nodevice.xm");
    SdlMusicPlayer player;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(player.load(path.c_str()), FatalError);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "bass used for module replaying\nBASS Error(1): Can't initialize device\n");
    EXPECT_NE(err.find("--mute"), std::string::npos) << err;
    // The player is still alive here, so the failed load itself has to shut audio down; its
    // destructor has not run yet.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// ---- the device player, with SDL's dummy audio consuming in real time -----------------------

TEST(SdlMusicPlayer, HeardPositionAdvancesBehindTheRenderedOneAndHoldsAtTheEnd) {
    useDummyDrivers();
    TinyXm song;  // 16 rows of 50 ms
    std::string path = writeTinyXm(song, "device.xm");
    SdlMusicPlayer player;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(player.load(path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "bass used for module replaying\n");
    EXPECT_EQ(player.currentOrder(), 0);
    EXPECT_EQ(player.currentRow(), 0);
    ASSERT_TRUE(player.play());

    // Rows are counted through the whole song as order * rows + row: 2 orders of 8 rows give 0 to
    // 15.
    const int lastRow = song.orders * song.rows - 1;
    std::vector<bool> seen(lastRow + 1, false);
    int previous = 0, lagging = 0, polls = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int heard = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // The heard row is read before the rendered one. Rendering goes on between the two reads
        // and only moves forward, so in this order it cannot break heard <= rendered; the other
        // way round it could.
        heard = player.currentOrder() * song.rows + player.currentRow();
        HeardPosition::Position r = player.renderedPosition();
        int rendered = r.order * song.rows + r.row;
        ASSERT_GE(heard, previous) << "the heard position went back";
        ASSERT_LE(heard, rendered) << "heard ahead of what was rendered";
        if (heard < rendered) ++lagging;
        // 4096 frames are about 93 ms at 44100 Hz, just under two rows: the furthest the sound may
        // run behind the rendering.
        EXPECT_LE(player.queuedFrames(), 4096);
        seen[size_t(heard)] = true;
        previous = heard;
        ++polls;
        // Reaching the last row is not enough to stop. The loop goes on until 25 rows' worth,
        // 55125 frames, is rendered, though the song ends after 16 rows or 35280 frames. The
        // surplus is larger than the queue limit, so the checks after the loop look at a position
        // heard well past the end.
        if (heard == lastRow && player.renderedFrames() > int64_t(song.rowFrames() * (lastRow + 10))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(heard, lastRow) << "the song did not reach its last row in time";
    int distinct = 0;
    for (bool s : seen) distinct += s;
    // A row lasts about 25 polls, but a busy machine may skip some, so 7 distinct rows out of 16
    // are enough.
    EXPECT_GE(distinct, lastRow / 2) << "too few rows seen while polling every 2 ms";
    EXPECT_GT(lagging, 0) << "the heard row never lagged the rendered one in " << polls << " polls";
    // Long after the end: still the last row, not a restart at (0, 0).
    EXPECT_EQ(player.currentOrder(), song.orders - 1);
    EXPECT_EQ(player.currentRow(), song.rows - 1);

    EXPECT_TRUE(player.stop());
    EXPECT_TRUE(player.release());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SdlMusicPlayer, PlayFromJumpsToThePosition) {
    useDummyDrivers();
    TinyXm song;
    song.orders = 3;
    song.rows = 16;
    std::string path = writeTinyXm(song, "jump.xm");
    SdlMusicPlayer player;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(player.load(path.c_str()));
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(player.playFrom(2, 4));
    // 150 ms is three rows, and 12 rows remain in the order from row 4, so the order cannot change
    // yet. Queued sound may hold the heard row back, hence only a lower bound on the row.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(player.currentOrder(), 2);
    EXPECT_GE(player.currentRow(), 4);
    player.release();
}

// A pause holds what the player reports while the time goes on; after the resume it moves on
// from there. A seek reports the new position at once, never the old one again.
TEST(SdlMusicPlayer, PauseHoldsThePositionAndSeekMovesItAtOnce) {
    useDummyDrivers();
    TinyXm song;
    song.orders = 4;
    song.rows = 16;  // a row is 50 ms
    std::string path = writeTinyXm(song, "pause.xm");
    SdlMusicPlayer player;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(player.load(path.c_str()));
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(player.play());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    player.pause();
    // Read after the pause, so that rows played while it took effect are not taken for movement
    // during it.
    const int order = player.currentOrder(), row = player.currentRow();
    EXPECT_GT(order * 16 + row, 0) << "the song did not play before the pause";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // six rows' time
    EXPECT_EQ(player.currentOrder(), order);
    EXPECT_EQ(player.currentRow(), row);

    player.resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const int moved = player.currentOrder() * 16 + player.currentRow();
    EXPECT_GT(moved, order * 16 + row);
    EXPECT_LT(moved, order * 16 + row + 12) << "the pause did not hold the song";

    // Order 2 starts at 2 * 16 rows of 50 ms.
    player.seekSeconds(1.6);
    // There is no sleep between the seek and this check: the new position has to be reported
    // before any more sound has had time to play.
    EXPECT_EQ(player.currentOrder(), 2);
    EXPECT_EQ(player.currentRow(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(player.currentOrder(), 2);
    // 120 ms covers a little over two rows; asking for one leaves about 70 ms for the sound to
    // start again.
    EXPECT_GE(player.currentRow(), 1);
    player.release();
}

// ---- the device-less player --------------------------------------------------------------

struct OrderStart {
    int order;
    double seconds;
};

struct Checkpoint {
    double seconds;
    int order, row;
};

// Reads "order  N pat  P rows  R t0 T" and "after  Ns: order O row R" lines.
void readOrdersFile(const std::string& path, std::vector<OrderStart>& starts,
                    std::vector<Checkpoint>& checkpoints) {
    std::ifstream in(path);
    // Fatal assertions return from the function they stand in and need it to be void, so the
    // results go out through the reference parameters.
    ASSERT_TRUE(in) << path;
    std::string line;
    while (std::getline(in, line)) {
        OrderStart s;
        int pattern, rows;
        Checkpoint c;
        // A blank in the format matches any run of spaces, so padded columns are read too. Only a
        // full count of converted fields accepts a line, and lines of neither form are skipped.
        if (std::sscanf(line.c_str(), "order %d pat %d rows %d t0 %lf", &s.order, &pattern, &rows,
                        &s.seconds) == 4)
            starts.push_back(s);
        else if (std::sscanf(line.c_str(), "after %lfs: order %d row %d", &c.seconds, &c.order, &c.row) == 3)
            checkpoints.push_back(c);
    }
    ASSERT_GT(starts.size(), 1u) << path;
}

class RealModules : public ::testing::TestWithParam<const char*> {};

TEST_P(RealModules, ReachEachOrderAtItsListedTime) {
    VT_NEEDS_SHARED_TESTDATA();
    std::string path = std::string(VT_SHARED_TESTDATA) + "/xm/" + GetParam();
    std::vector<OrderStart> starts;
    std::vector<Checkpoint> checkpoints;
    readOrdersFile(path + ".openmpt-orders.txt", starts, checkpoints);

    OfflineMusicPlayer player;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(player.load(path.c_str()));
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(player.play());

    // The listed times are rounded to milliseconds; 5 ms either side is well inside a row.
    const double margin = 0.005;
    // Starts must be listed in rising time, since the player does not go back, and with
    // consecutive orders, since the one before is taken as order - 1. An order listed at 10.000 s
    // is checked at 9.995 s and at 10.005 s; order 0 has nothing before it.
    for (const OrderStart& s : starts) {
        if (s.order > 0) {
            player.advanceTo(s.seconds - margin);
            EXPECT_EQ(player.currentOrder(), s.order - 1) << "just before order " << s.order;
        }
        player.advanceTo(s.seconds + margin);
        EXPECT_EQ(player.currentOrder(), s.order) << "at " << s.seconds << " s";
        EXPECT_EQ(player.currentRow(), 0) << "order " << s.order;
    }
    // The song ends on its last order instead of reading as a restart at (0, 0).
    player.advanceTo(starts.back().seconds + 60.0);
    EXPECT_EQ(player.currentOrder(), starts.back().order);
    // A row above 0 tells holding at the end apart from the last order starting over.
    EXPECT_GT(player.currentRow(), 0);

    // The first player is already a minute past the end and ignores earlier times, so the
    // checkpoints need one that starts from zero.
    OfflineMusicPlayer fresh;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(fresh.load(path.c_str()));
    ::testing::internal::GetCapturedStdout();
    fresh.play();
    for (const Checkpoint& c : checkpoints) {
        fresh.advanceTo(c.seconds);
        EXPECT_EQ(fresh.currentOrder(), c.order) << "after " << c.seconds << " s";
        EXPECT_EQ(fresh.currentRow(), c.row) << "after " << c.seconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(SharedTestData, RealModules,
                         ::testing::Values("zb-tnt.xm", "cerror-bomberclone_numero_2.xm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names: "zb-tnt.xm" becomes "zb_tnt". A file name added to the list
                             // must contain a dot, because resize throws when find returns npos.
                             std::string name = info.param;
                             name.resize(name.find('.'));
                             for (char& c : name)
                                 if (!std::isalnum((unsigned char)c)) c = '_';
                             return name;
                         });

TEST(OfflineMusicPlayer, RendersExactlyUpToTheShowTimeAndHandsOutTheSamples) {
    TinyXm song;
    std::string path = writeTinyXm(song, "offline.xm");
    OfflineMusicPlayer player;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(player.load(path.c_str()));
    ::testing::internal::GetCapturedStdout();

    // This call must leave no trace: the frame counts below are still measured from zero once play
    // has started.
    player.advanceTo(1.0);  // before play: nothing renders
    EXPECT_EQ(player.renderedFrames(), 0);
    ASSERT_TRUE(player.play());

    // Row 5 starts at frame 5 * 2205; the position is that of the last frame rendered.
    player.advanceTo(5 * song.rowFrames() / 44100.0);
    // 0.25 s is 11025 frames, numbered 0 to 11024, and the last of them still belongs to row 4.
    // One frame more, number 11025, is the first of row 5.
    EXPECT_EQ(player.currentRow(), 4);
    player.advanceTo((5 * song.rowFrames() + 1) / 44100.0);
    EXPECT_EQ(player.currentRow(), 5);

    std::vector<int16_t> samples;
    player.advanceTo(0.5);
    player.advanceTo(0.25);  // going back changes nothing
    EXPECT_EQ(player.renderedFrames(), 22050);
    player.takeSamples(samples);
    // Two samples per frame, left and right, for everything rendered since the start, as nothing
    // was taken before.
    EXPECT_EQ(samples.size(), 2u * 22050);
    bool sound = false;
    for (int16_t s : samples) sound |= s != 0;
    EXPECT_TRUE(sound) << "the note on row 0 rendered silence";

    // Past the end: silence of the right length, and the last row held.
    player.advanceTo(3.0);
    EXPECT_EQ(player.renderedFrames(), 3 * 44100);
    samples.clear();
    player.takeSamples(samples);
    // Only what was rendered since the previous take is handed out: 132300 - 22050 frames, or
    // 220500 samples.
    EXPECT_EQ(samples.size(), 2u * (3 * 44100 - 22050));
    // Looks at the last second only, from 2 s to 3 s. The song ends at 0.8 s, so a note still
    // fading just after the end does not count.
    for (size_t i = samples.size() - 2 * 44100; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << "sample " << i << " after the end";
    EXPECT_EQ(player.currentOrder(), song.orders - 1);
    EXPECT_EQ(player.currentRow(), song.rows - 1);
}

}  // namespace

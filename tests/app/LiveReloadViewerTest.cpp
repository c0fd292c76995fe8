// --watch in the running viewer, under SDL's dummy video driver and its disk audio driver (the
// sound goes to a file as it would go to the speaker): a reload while the show is paused leaves
// it paused at its time, and the sound muted with M stays muted through reloads, while paused
// and while playing. The frames are read through the viewer's frame log (app/FrameLog.h).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Show.h"
#include "app/Viewer.h"
#include "app/ViewerOptions.h"
#include "platform/DisplayDriver.h"
#include "platform/PtcKey.h"
#include "platform/SdlMusicPlayer.h"

#include "EditedFiles.h"
#include "ScriptedDisplay.h"

namespace {

using editedfiles::readText;
using editedfiles::saveAsEditorsDo;

namespace fs = std::filesystem;

bool haveData() {
    struct stat st;
    return ::stat(VT_DATA_TREE "/gurka.tsc", &st) == 0;
}

struct Frame {
    double time;
    int order, row;
};

// The frame log as it stands: its frames, and how many frames came before each note.
struct Log {
    std::vector<Frame> frames;
    std::vector<size_t> reloaded, kept;

    explicit Log(const fs::path& path) {
        std::istringstream in(readText(path));
        for (std::string line; std::getline(in, line);) {
            Frame f;
            int part, transition;
            double luma;
            if (std::sscanf(line.c_str(), "frame %lf %d %d %d %d %lf", &f.time, &part, &transition, &f.order, &f.row,
                            &luma) == 6)
                frames.push_back(f);
            else if (line.rfind("reloaded ", 0) == 0) reloaded.push_back(frames.size());
            else if (line.rfind("kept ", 0) == 0) kept.push_back(frames.size());
        }
    }
};

// The sound as the disk driver writes it: 44100 Hz, stereo, 16 bits.
constexpr uintmax_t kSoundBytesPerSecond = 44100 * 4;
// What may still be on its way out when M is pressed: the chunk the callback is rendering and
// the one written (a chunk is 1024 frames); more than enough.
constexpr uintmax_t kInFlight = 4 * 1024 * 4;

uintmax_t soundSize(const fs::path& path) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// The samples from byte `from` to byte `to` that are not silence, and where the first is.
size_t loudSamples(const fs::path& path, uintmax_t from, uintmax_t to, uintmax_t* first = nullptr) {
    const std::string bytes = readText(path);
    to = std::min<uintmax_t>(to, bytes.size()) & ~uintmax_t(1);
    size_t loud = 0;
    for (uintmax_t at = from & ~uintmax_t(1); at < to; at += 2) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + at, 2);
        if (sample == 0) continue;
        if (loud++ == 0 && first) *first = at;
    }
    return loud;
}

// Polls until the condition holds or a minute goes by.
bool waitFor(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST(LiveReloadViewer, AReloadKeepsTheShowPausedAtItsTimeAndTheSoundMuted) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    char name[] = "/tmp/vellatrox-reload-viewer-XXXXXX";
    const fs::path root = ::mkdtemp(name);
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remove{root};
    const fs::path data = root / "data", frameLog = root / "frames.log", sound = root / "sound.raw";
    fs::copy(VT_DATA_TREE, data, fs::copy_options::recursive);
    const fs::path script = data / "part2" / "part2.snc", module = data / kMusicPath;
    const std::string sync = readText(script), song = readText(module);
    const size_t flash = sync.find("\n14 0 FLASHWHITE");
    ASSERT_NE(flash, std::string::npos) << sync;
    std::string moved = sync;
    moved.replace(flash, 16, "\n14 32 FLASHWHITE");

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("VELLATROX_FRAME_LOG", frameLog.c_str(), 1);
    {
        ::setenv("SDL_DISKAUDIOFILE", (root / "probe.raw").c_str(), 1);
        SdlMusicPlayer probe;
        std::string why;
        if (!probe.openDevice(why)) GTEST_SKIP() << "no disk audio driver in this SDL: " << why;
    }
    ::setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
    ASSERT_EQ(0, ::chdir(data.c_str()));
    ::testing::internal::CaptureStdout();  // the show's trace lines

    // The viewer's thread presses M and Space on a frame; the next screen shown is the pause's.
    std::atomic<bool> paused{false};
    int64_t pressedOn = -1;
    ScriptedDisplay display;
    display.script = [&](int64_t shown, ScriptedDisplay& d) {
        if (shown == 12) {
            d.console().postKey({'M'});
            d.console().postKey({ptc::vk::Space});
            pressedOn = shown;
        } else if (pressedOn > 0 && shown == pressedOn + 1) {
            paused = true;
        }
    };

    // What the test's thread saw, each at the step named.
    std::string stuck;  // the step that never came
    bool playedOn = false;  // frames drawn after the reload while paused
    Log atPause(frameLog), atFirstReload(frameLog), beforeResume(frameLog), resumed(frameLog);
    uintmax_t pauseSound = 0, resumeSound = 0, secondReloadSound = 0, unmuteSound = 0, endSound = 0;
    std::thread steps([&] {
        auto step = [&](const char* what, const std::function<bool()>& condition) {
            if (!stuck.empty()) return false;
            if (!waitFor(condition)) stuck = what;
            return stuck.empty();
        };
        auto soundFor = [&](double seconds) {
            const uintmax_t from = soundSize(sound);
            return [&sound, from, seconds] { return soundSize(sound) >= from + uintmax_t(seconds * kSoundBytesPerSecond); };
        };
        ptc::Console& console = display.console();
        if (step("the pause", [&] { return paused.load(); })) {
            atPause = Log(frameLog);
            pauseSound = soundSize(sound);
            // Paused and muted: a real change to a sync script, and the song saved again.
            saveAsEditorsDo(script, moved);
            saveAsEditorsDo(module, song);
        }
        if (step("the reload while paused", [&] {
                atFirstReload = Log(frameLog);
                return atFirstReload.reloaded.size() + atFirstReload.kept.size() >= 1;
            })) {
            // Half a second of the sound going out, paused.
            step("the sound after the reload", soundFor(0.5));
            beforeResume = Log(frameLog);
            // Drawing again already: Space would pause it, and the steps after could not come.
            if (beforeResume.frames.size() != atPause.frames.size()) playedOn = true;
            else {
                resumeSound = soundSize(sound);
                console.postKey({ptc::vk::Space});
            }
        }
        if (playedOn) {
            console.postKey({ptc::vk::Escape});
            return;
        }
        step("frames after Space", [&] {
            resumed = Log(frameLog);
            return resumed.frames.size() >= beforeResume.frames.size() + 20;
        });
        // Playing, muted: the song saved again.
        if (stuck.empty()) saveAsEditorsDo(module, song);
        if (step("the reload while playing", [&] {
                Log l(frameLog);
                return l.reloaded.size() + l.kept.size() >= 2 &&
                       (l.reloaded.size() < 2 || l.frames.size() >= l.reloaded.back() + 10);
            })) {
            secondReloadSound = soundSize(sound);
            step("the sound after the second reload", soundFor(0.5));
            // M again: heard from the next frame on.
            // What went out before the key was posted was written muted; what comes after may
            // be heard (on a loaded machine the frames after M can take a while to be seen).
            const size_t frames = Log(frameLog).frames.size();
            unmuteSound = soundSize(sound);
            console.postKey({'M'});
            step("a frame after M", [&] { return Log(frameLog).frames.size() >= frames + 2; });
            step("the sound after M", soundFor(0.5));
            endSound = soundSize(sound);
        }
        console.postKey({ptc::vk::Escape});
    });
    {
        const char* argv[] = {"vellatrox", "--watch", "--window", "--from", "8"};
        ViewerOptions options = parseViewerOptions(int(std::size(argv)), const_cast<char**>(argv));
        Viewer viewer(options, display);
        viewer.run();
    }
    steps.join();
    display.close();
    ::testing::internal::GetCapturedStdout();
    const Log end(frameLog);
    ASSERT_TRUE(stuck.empty()) << "the viewer never got to " << stuck;

    // The reload came while paused, and nothing was drawn until Space: the show stayed paused.
    ASSERT_EQ(atFirstReload.kept.size(), 0u) << "the edit did not load";
    ASSERT_FALSE(atPause.frames.empty());
    ASSERT_FALSE(playedOn) << "the show played on after the reload: "
                           << beforeResume.frames.size() - atPause.frames.size() << " frames drawn while paused";
    // Space goes on from the time and the song's place where it stopped, though a second or
    // more went by (the quiet a reload waits for, the reload, the half second after it).
    const Frame stopped = atPause.frames.back();
    ASSERT_GT(resumed.frames.size(), atPause.frames.size());
    const Frame first = resumed.frames[atPause.frames.size()], last = resumed.frames.back();
    EXPECT_NEAR(first.time, stopped.time, 0.3) << "the show time moved while paused";
    // A row is about a ninth of a second here.
    const bool sameRow = first.order == stopped.order && first.row >= stopped.row - 2 && first.row <= stopped.row + 4;
    const bool nextPattern = first.order == stopped.order + 1 && first.row <= 4;
    EXPECT_TRUE(sameRow || nextPattern) << "the song at order " << first.order << " row " << first.row
                                        << " after Space, stopped at order " << stopped.order << " row "
                                        << stopped.row;
    EXPECT_GT(last.time, first.time + 0.2) << "Space did not resume the show";

    // Silence from M on, through both reloads, until M again; then the song is heard.
    ASSERT_EQ(end.reloaded.size(), 2u) << "the second edit did not load";
    uintmax_t loudAt = 0;
    EXPECT_EQ(loudSamples(sound, pauseSound + kInFlight, unmuteSound, &loudAt), 0u)
        << "the sound was heard while muted, from " << double(loudAt - pauseSound) / kSoundBytesPerSecond
        << " s after M (Space " << double(resumeSound - pauseSound) / kSoundBytesPerSecond
        << " s after it, after the reload while paused; the reload while playing "
        << double(secondReloadSound - pauseSound) / kSoundBytesPerSecond << " s)";
    EXPECT_GT(loudSamples(sound, unmuteSound + kInFlight, endSound), 1000u) << "M again brought no sound back";
}

}  // namespace

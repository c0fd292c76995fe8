#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

#include "AudioFigures.h"
#include "Loudness.h"
#include "ModuleAudio.h"
#include "assets/music/ShowTiming.h"
#include "assets/music/Soundtrack.h"
#include "assets/music/Tune.h"
#include "script/ActionTable.h"
#include "script/TimeScript.h"

namespace fs = std::filesystem;

namespace {

// The show's timetable, in show order: the orders each part is on screen for, the length
// of the transition that covers the part's last seconds (none for the last two), and the
// time script's start for the part's clock where it runs ahead of the part's first order.
struct PartTiming {
    int firstOrder, lastOrder;
    double startSeconds, endSeconds, transitionSeconds;
    double clockStart = startSeconds;
};
const PartTiming kParts[] = {
    {0, 4, 0.00, 38.40, 7.0},      {5, 10, 38.40, 84.48, 3.0},    {11, 16, 84.48, 130.56, 5.0},
    {17, 20, 130.56, 161.28, 4.0}, {21, 25, 161.28, 199.68, 4.0, 159.36}, {26, 29, 199.68, 230.40, 0.0},
    {30, 32, 230.40, 253.44, 0.0},
};
constexpr double kSongEnd = 253.44;
constexpr double kMaxTail = 4.0;
constexpr double kRowSeconds = 0.12;

std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test process writes under its own folder: ctest runs the tests of this file side by side.
fs::path scratch(const char* name) {
    return fs::path(VT_BUILD_DIR) / "music-test" / std::to_string(getpid()) / name;
}

const char* const kSoundtrackFiles[] = {"music/demotune18.xm", "gurka.tsc", "part3/Sync.snc",
                                        "part2/part2.snc"};

// One written data tree and one full render of its module, shared by every test here.
class Soundtrack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(scratch("first"));
        ASSERT_TRUE(writeSoundtrack(root_->string()));
        audio_ = new ModuleAudio(readFile(*root_ / "music/demotune18.xm"));
        std::vector<size_t> checkpoints;
        // One frame past each part's start: the first frame the show hears of that part.
        for (const PartTiming& p : kParts)
            checkpoints.push_back(size_t(std::lround(p.startSeconds * ModuleAudio::kRate)) + 1);
        audio_->renderAll(checkpoints);
    }
    static const figures::Programme& programme() {
        static const figures::Programme p = figures::measureProgramme(audio_->samples());
        return p;
    }
    static void TearDownTestSuite() {
        delete audio_;
        delete root_;
        fs::remove_all(scratch("").parent_path());
    }

    static std::string text(const char* name) {
        const std::vector<uint8_t> b = readFile(*root_ / name);
        return std::string(b.begin(), b.end());
    }
    static size_t frameAt(double seconds) { return size_t(std::lround(seconds * ModuleAudio::kRate)); }

    static fs::path* root_;
    static ModuleAudio* audio_;
};
fs::path* Soundtrack::root_ = nullptr;
ModuleAudio* Soundtrack::audio_ = nullptr;

}  // namespace

TEST_F(Soundtrack, SameBytesOnEveryRun) {
    const fs::path second = scratch("second");
    ASSERT_TRUE(writeSoundtrack(second.string()));
    for (const char* name : kSoundtrackFiles) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> a = readFile(*root_ / name);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == readFile(second / name));
    }
}

TEST_F(Soundtrack, UnwritableTreeIsReported) {
    // A file where the music folder should be: the directory cannot be made.
    const fs::path blocked = scratch("blocked");
    fs::create_directories(blocked);
    std::ofstream(blocked / "music") << "in the way";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeSoundtrack(blocked.string()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("music"), std::string::npos);
}

TEST_F(Soundtrack, ModuleLoadsCleanlyWithTheShowsShape) {
    const ModuleRenderer& mod = audio_->module();
    EXPECT_TRUE(audio_->log().empty()) << audio_->log();
    EXPECT_EQ(mod.formatType(), "xm");
    EXPECT_GE(mod.channels(), 8);
    EXPECT_LE(mod.channels(), 12);
    ASSERT_EQ(mod.orders(), 33);
    for (int o = 0; o < 33; ++o) EXPECT_EQ(mod.patternRows(mod.orderPattern(o)), 64) << "order " << o;
    EXPECT_GE(mod.durationSeconds(), kSongEnd - 1e-6);
    EXPECT_LE(mod.durationSeconds(), kSongEnd + kMaxTail);
    EXPECT_GE(audio_->frames(), frameAt(kSongEnd));
    EXPECT_LE(audio_->frames(), frameAt(kSongEnd + kMaxTail));
}

// ffmpeg reads modules through its own libopenmpt demuxer: the preview and any video capture
// of the show go that way.
TEST_F(Soundtrack, FfmpegDecodesTheModule) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path wav = *root_ / "decoded.wav", log = *root_ / "ffmpeg.log";
    const std::string command = "ffmpeg -hide_banner -loglevel warning -y -f libopenmpt -i '" +
                                (*root_ / "music/demotune18.xm").string() +
                                "' -ar 44100 -ac 2 -c:a pcm_s16le '" + wav.string() + "' 2> '" +
                                log.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> warnings = readFile(log);
    EXPECT_TRUE(warnings.empty()) << std::string(warnings.begin(), warnings.end());
    // 44 bytes of WAV header, then 4 bytes a stereo frame.
    const double seconds = double(fs::file_size(wav) - 44) / (4.0 * ModuleAudio::kRate);
    EXPECT_GE(seconds, kSongEnd - 0.01);
    EXPECT_LE(seconds, kSongEnd + kMaxTail);
}

TEST_F(Soundtrack, EachPartStartsOnItsOrder) {
    ASSERT_EQ(audio_->positions().size(), std::size(kParts));
    for (size_t i = 0; i < std::size(kParts); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        EXPECT_EQ(audio_->positions()[i].order, kParts[i].firstOrder);
        EXPECT_EQ(audio_->positions()[i].row, 0);
    }
}

TEST_F(Soundtrack, EveryChannelSounds) {
    for (size_t c = 0; c < audio_->channelPeaks().size(); ++c)
        EXPECT_GT(audio_->channelPeaks()[c], 0.05f) << "channel " << c << " never sounds";
}

// The level the show plays at: about the loudness of ordinary recordings, with room left
// above the highest peak; weight in the body of the mix (80-320 Hz) and not only under it, and
// a top that does not hiss.
TEST_F(Soundtrack, LoudnessPeakAndBalance) {
    const figures::Programme& p = programme();
    EXPECT_NEAR(p.integratedLufs, -16.0, 2.0);
    EXPECT_LE(p.truePeakDbtp, -1.0);
    EXPECT_GE(p.band80Db, -8.0) << "80-160 Hz, dB of the total";
    EXPECT_GE(p.band160Db, -8.0) << "160-320 Hz, dB of the total";
    EXPECT_LE(p.band10kDb, -20.0) << "10-20 kHz, dB of the total";
    const std::vector<double> all = loudness::mono(audio_->samples(), ModuleAudio::kRate,
                                                   loudness::Filter::None, 0);
    const std::vector<double> low = loudness::mono(audio_->samples(), ModuleAudio::kRate,
                                                   loudness::Filter::LowPass, 250.0);
    const double share = loudness::energy(low, 0, low.size()) / loudness::energy(all, 0, all.size());
    EXPECT_GE(share, 0.40) << "energy below 250 Hz";
    std::printf("%s%.1f %% of the energy below 250 Hz\n", figures::report(p).c_str(), 100 * share);
}

// Inside each part the level moves: instruments rest for a bar or two, the kit drops out
// before a new part, so the short-term loudness is not a flat line.
TEST_F(Soundtrack, SectionsBreathe) {
    const figures::Programme& p = programme();
    EXPECT_GE(p.medianSpread, 2.5) << "median short-term loudness spread (10th to 95th percentile)";
    for (const figures::Programme::Section& s : p.sections) {
        SCOPED_TRACE(s.name);
        EXPECT_GE(s.spread, 1.0);
    }
}

// Between sections the level moves too, and the tune ends on its peak: the ending's two full
// patterns are louder than any other, the quietest full pattern (the title's and the last,
// which fade, aside) is at least 5 dB under the loudest, and the crater's first pattern and
// the verse after it land louder than the build before them.
TEST_F(Soundtrack, TheEndingIsTheLoudestAndSectionsDiffer) {
    const std::vector<double>& level = programme().orderDb;
    ASSERT_EQ(level.size(), 33u);
    const int ending = kParts[6].firstOrder;
    const double peak = std::min(level[size_t(ending)], level[size_t(ending + 1)]);
    for (int o = 1; o < ending; ++o) EXPECT_LT(level[size_t(o)], peak) << "order " << o << " against the ending";
    EXPECT_GE(programme().loudestOrderDb - programme().quietestOrderDb, 5.0)
        << "dB between the quietest and loudest patterns";
    const int crater = kParts[1].firstOrder;
    EXPECT_GT(level[size_t(crater)], level[size_t(crater - 1)] + 0.5) << "the crater's downbeat after the build";
    EXPECT_GE(level[size_t(crater + 1)], level[size_t(crater - 1)] + 0.5) << "the verse the build lands in";
}

// The verses before the choruses are thinned (a sparse or half-time kit a step back, the bass
// in short cells, the pad low), so every chorus's two patterns arrive as a peak over them.
TEST_F(Soundtrack, TheChorusesArePeaksOverTheThinnedVerses) {
    const std::vector<double>& level = programme().orderDb;
    ASSERT_EQ(level.size(), 33u);
    auto meanDb = [&](int from, int to) {  // energy mean of orders [from, to)
        double energy = 0;
        for (int o = from; o < to; ++o) energy += std::pow(10.0, level[size_t(o)] / 10.0);
        return 10.0 * std::log10(energy / (to - from));
    };
    const int crater = kParts[1].firstOrder, particles = kParts[2].firstOrder;
    const int greetings = kParts[3].firstOrder, credits = kParts[4].firstOrder;
    const int object = kParts[5].firstOrder, ending = kParts[6].firstOrder;
    const double verses = 10.0 * std::log10(
        (std::pow(10.0, meanDb(crater + 1, particles) / 10.0) * (particles - crater - 1) +
         std::pow(10.0, meanDb(greetings + 2, credits) / 10.0) * (credits - greetings - 2) +
         std::pow(10.0, meanDb(credits + 2, object) / 10.0) * (object - credits - 2)) /
        double((particles - crater - 1) + (credits - greetings - 2) + (object - credits - 2)));
    for (int chorus : {particles, credits, ending}) {
        SCOPED_TRACE("the chorus at order " + std::to_string(chorus));
        EXPECT_GE(meanDb(chorus, chorus + 2) - verses, 4.0);
    }
    std::printf("thinned verses %.1f dB; choruses %.1f, %.1f, %.1f dB\n", verses, meanDb(particles, particles + 2),
                meanDb(credits, credits + 2), meanDb(ending, ending + 2));
}

// Where the picture flashes or cuts, the music hits: 60 ms after the event is clearly louder
// than 60 ms before it, across the band and above 4 kHz (the crash), and the cut into the
// particle scenes is the biggest lift of them all, bigger than at any other pattern's start.
TEST_F(Soundtrack, TheMusicHitsWhereThePictureDoes) {
    const std::vector<double> all = loudness::mono(audio_->samples(), ModuleAudio::kRate,
                                                   loudness::Filter::None, 0);
    const std::vector<double> high = loudness::mono(audio_->samples(), ModuleAudio::kRate,
                                                    loudness::Filter::HighPass, 4000.0);
    std::vector<music::SyncEvent> events = music::craterEvents();
    for (const music::SyncEvent& e : music::particleEvents()) events.push_back(e);
    const size_t window = frameAt(0.06);
    double biggest = -1e9, particlesLift = -1e9;
    for (const music::SyncEvent& e : events) {
        const std::string action = e.action;
        if (action != "FLASHWHITE" && action.rfind("CAMERA", 0) != 0) continue;
        SCOPED_TRACE(action + " at order " + std::to_string(e.order) + " row " + std::to_string(e.row));
        const size_t at = frameAt(music::orderStartSeconds(e.order) + e.row * kRowSeconds);
        const double lift = loudness::rmsDb(all, at, at + window) - loudness::rmsDb(all, at - window, at);
        const double liftHigh = loudness::rmsDb(high, at, at + window) -
                                loudness::rmsDb(high, at - window, at);
        EXPECT_GE(lift, 5.0);
        EXPECT_GE(liftHigh, 6.0);
        std::printf("%2d/%2d %-10s %+5.1f dB, above 4 kHz %+5.1f dB\n", e.order, e.row, e.action, lift,
                    liftHigh);
        if (!(e.order == kParts[2].firstOrder && e.row == 0)) biggest = std::max(biggest, lift);
    }
    // Every pattern's downbeat too; the particle scenes' first one is the cut out of black,
    // whether or not their script places an event there.
    for (int o = 1; o < music::kSongOrders; ++o) {
        const size_t at = frameAt(music::orderStartSeconds(o));
        const double lift = loudness::rmsDb(all, at, at + window) - loudness::rmsDb(all, at - window, at);
        if (o == kParts[2].firstOrder) particlesLift = lift;
        else biggest = std::max(biggest, lift);
    }
    EXPECT_GT(particlesLift, biggest) << "the lift into the particle scenes";
    std::printf("lift into the particle scenes %+.1f dB, the next biggest %+.1f dB\n", particlesLift,
                biggest);
}

// The hits stand alone: crashes and cleared rows are kept for the sync events, so a flash or a
// cut lifts the level clearly more than a pattern's downbeat where nothing happens on screen;
// and the way out of the particle scenes' fade into the greetings is marked all the same.
TEST_F(Soundtrack, SyncHitsStandOutFromPlainDownbeats) {
    const figures::Programme& p = programme();
    EXPECT_GE(p.medianEventJump - p.medianPlainOrderJump, 3.0)
        << "median jump " << p.medianEventJump << " dB at the events, " << p.medianPlainOrderJump
        << " dB at order starts without one";
    EXPECT_GE(p.partBoundaryJump, 3.0) << "into the greetings";
}

TEST_F(Soundtrack, NoLongSilenceBeforeTheOutro) {
    // 50 ms windows quieter than -50 dBFS count as silence; none may run for 2 s.
    const size_t window = frameAt(0.05), outro = frameAt(kParts[6].startSeconds);
    size_t quiet = 0, longest = 0, longestEnd = 0;
    for (size_t f = 0; f + window <= outro; f += window) {
        quiet = audio_->rmsDb(f, f + window) < -50.0 ? quiet + window : 0;
        if (quiet > longest) {
            longest = quiet;
            longestEnd = f + window;
        }
    }
    EXPECT_LT(longest, frameAt(2.0)) << "silence ending at " << double(longestEnd) / ModuleAudio::kRate
                                     << " s";
}

// The show's last part runs to the song's end and so does the music: the home chord is still
// heard in the last seconds, fading, and by the song's end every voice has faded or been keyed
// off, so the show does not stop on a chord cut short.
TEST_F(Soundtrack, TheLastChordFadesOutAtTheEnd) {
    const double ringing = audio_->rmsDb(frameAt(kSongEnd - 2.0), frameAt(kSongEnd - 1.0));
    const double nearEnd = audio_->rmsDb(frameAt(kSongEnd - 1.0), frameAt(kSongEnd - 0.6));
    const double last = audio_->rmsDb(frameAt(kSongEnd - 0.05), frameAt(kSongEnd));
    EXPECT_GT(ringing, -32.0) << "dBFS two seconds before the end";
    EXPECT_GT(nearEnd, -45.0) << "dBFS in the last second";
    EXPECT_LT(last, -60.0) << "dBFS in the last 50 ms";
    if (audio_->frames() > frameAt(kSongEnd))
        EXPECT_LT(audio_->rmsDb(frameAt(kSongEnd), audio_->frames()), -60.0) << "dBFS after the end";
    std::printf("two seconds before the end %.1f dBFS, last second %.1f dBFS, last 50 ms %.1f dBFS\n", ringing,
                nearEnd, last);
}

// The bass names each bar's chord: on a downbeat either every pad tone stands a third, fifth
// or seventh above it (or doubles it), or the bass plays one of the pad's own tones (the chord
// inverted).
TEST_F(Soundtrack, BassFollowsTheChords) {
    const ModuleRenderer& mod = audio_->module();
    int sounding[3] = {-1, -1, -1};  // pad notes still held, carried across patterns
    int downbeats = 0;
    for (int o = 0; o < mod.orders(); ++o) {
        const int p = mod.orderPattern(o);
        for (int row = 0; row < 64; ++row) {
            for (int v = 0; v < 3; ++v) {
                const int n = mod.cell(p, row, music::kPadChannel + v).note;
                if (n >= 1 && n <= 120) sounding[v] = n;
                else if (n > 120) sounding[v] = -1;
            }
            const int bass = mod.cell(p, row, music::kBassChannel).note;
            if (row % 16 != 0 || bass < 1 || bass > 120) continue;
            ++downbeats;
            bool rootPosition = true, inversion = false;
            for (int v : sounding) {
                if (v < 0) continue;
                const int interval = ((v - bass) % 12 + 12) % 12;
                rootPosition = rootPosition && (interval == 0 || interval == 3 || interval == 4 ||
                                                interval == 7 || interval == 10 || interval == 11);
                inversion = inversion || interval == 0;
            }
            EXPECT_TRUE(rootPosition || inversion)
                << "order " << o << " row " << row << ": pads " << sounding[0] << " " << sounding[1] << " "
                << sounding[2] << " over bass " << bass;
        }
    }
    EXPECT_GT(downbeats, 100);
}

// The lead's opening bar in the crater part comes back, in any octave, in later parts; the
// rest of each return may be varied.
TEST_F(Soundtrack, TheMelodyReturns) {
    const ModuleRenderer& mod = audio_->module();
    auto openingIntervals = [&](int order) {
        std::vector<int> notes;
        for (int row = 0; row < 16; ++row) {
            const int n = mod.cell(mod.orderPattern(order), row, music::kLeadChannel).note;
            if (n >= 1 && n <= 120) notes.push_back(n);
        }
        std::vector<int> steps;
        for (size_t i = 1; i < notes.size(); ++i) steps.push_back(notes[i] - notes[i - 1]);
        return steps;
    };
    int firstOrder = -1;
    for (int o = kParts[1].firstOrder; o <= kParts[1].lastOrder && firstOrder < 0; ++o)
        if (openingIntervals(o).size() >= 4) firstOrder = o;
    ASSERT_GE(firstOrder, 0) << "the crater part has no melody";
    const std::vector<int> theme = openingIntervals(firstOrder);
    int partsWithTheme = 0;
    for (size_t part = 2; part < std::size(kParts); ++part) {
        bool found = false;
        for (int o = kParts[part].firstOrder; o <= kParts[part].lastOrder; ++o)
            found = found || openingIntervals(o) == theme;
        partsWithTheme += found;
    }
    EXPECT_GE(partsWithTheme, 3);
}

// Returns of a melody are not copies: no two of the lead's patterns are the same note for
// note (octave shifts count as the same).
TEST_F(Soundtrack, NoMelodyReturnsNoteForNote) {
    const ModuleRenderer& mod = audio_->module();
    std::map<std::vector<int>, int> seen;
    for (int o = 0; o < mod.orders(); ++o) {
        std::vector<int> line;  // row and interval from the first note, for every note
        int first = -1;
        for (int row = 0; row < 64; ++row) {
            const int n = mod.cell(mod.orderPattern(o), row, music::kLeadChannel).note;
            if (n < 1 || n > 120) continue;
            if (first < 0) first = n;
            line.push_back(row * 1000 + (n - first));
        }
        if (line.size() < 8) continue;
        const auto [it, fresh] = seen.emplace(line, o);
        EXPECT_TRUE(fresh) << "order " << o << " repeats order " << it->second;
    }
}

TEST_F(Soundtrack, TimeScriptGivesEachPartItsTimes) {
    const std::string t = text("gurka.tsc");
    TimeScript script;
    script.parse(t.data(), t.size());
    ASSERT_EQ(script.entryCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(script.startTime(i), float(kParts[i].clockStart)) << "part " << i;
        EXPECT_FLOAT_EQ(script.endTime(i), float(kParts[i].endSeconds)) << "part " << i;
    }
}

namespace {

struct SyncLine {
    int order, row;
    std::string action;
};

std::vector<SyncLine> syncLines(const std::string& script) {
    std::istringstream in(script);
    std::string line;
    std::getline(in, line);
    std::vector<SyncLine> out;
    while (std::getline(in, line)) {
        SyncLine s;
        std::istringstream words(line);
        words >> s.order >> s.row >> s.action;
        out.push_back(s);
    }
    return out;
}

// Reads a sync script through the show's own ActionTable with the part's names registered, and
// checks every event: a registered action, stored where the line says, inside the part's
// orders and early enough to fire while the part is on screen alone (events are not looked
// up while a transition draws).
std::vector<SyncLine> checkSyncScript(const std::string& script, const std::vector<const char*>& names,
                                      const PartTiming& part) {
    ActionTable table;
    const std::vector<SyncLine> lines = syncLines(script);
    std::vector<int> found;
    testing::internal::CaptureStdout();  // the table traces every line it reads and every match
    for (size_t i = 0; i < names.size(); ++i) table.setActionName(int(i), names[i]);
    table.parse(script.data(), script.size());
    for (const SyncLine& s : lines) found.push_back(table.findAction(s.action.c_str()));
    testing::internal::GetCapturedStdout();

    for (size_t i = 0; i < lines.size(); ++i) {
        const SyncLine& s = lines[i];
        SCOPED_TRACE(std::to_string(s.order) + " " + std::to_string(s.row) + " " + s.action);
        EXPECT_GE(found[i], 0) << "not an action the part registers";
        EXPECT_EQ(table.lookup(s.order, s.row), found[i]);
        EXPECT_GE(s.order, part.firstOrder);
        EXPECT_LE(s.order, part.lastOrder);
        const double when = (s.order * 64 + s.row) * kRowSeconds;
        EXPECT_LT(when, part.endSeconds - part.transitionSeconds);
    }
    return lines;
}

}  // namespace

TEST_F(Soundtrack, CraterSyncSwingsThenOrbitsTheRisingBull) {
    const std::vector<SyncLine> lines =
        checkSyncScript(text("part3/Sync.snc"), {"CAMERA1", "CAMERA2", "FLYAWAY"}, kParts[1]);
    ASSERT_GE(lines.size(), 3u);
    auto partSeconds = [&](const SyncLine& s) {
        return ((s.order - kParts[1].firstOrder) * 64 + s.row) * 0.12;
    };
    // The glide plays until the bull has joined the scene (2.5 s of part time), then the
    // fly-away's swing starts. Every swing (FLYAWAY, and CAMERA1 after it) freezes its pitch
    // at its action's time, level for an action at 7.85 s: each must start before that, while
    // it still looks down on the land. The orbit's climb has the land at the foot of the frame
    // some 6.7 s in and lets it sink out soon after, so nothing holds it longer than 6.8 s; and a new orbit starts from the same
    // place as the last, so each is held long enough (3.8 s) to sweep well round before the
    // cut back.
    EXPECT_EQ(lines[0].action, "FLYAWAY");
    EXPECT_GT(partSeconds(lines[0]), 2.5);
    std::map<std::string, int> uses;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        ++uses[lines[i].action];
        if (lines[i].action != "CAMERA2") {
            EXPECT_LT(partSeconds(lines[i]), 7.85) << "a swing that looks at the sky";
            if (i > 0) EXPECT_NE(lines[i - 1].action, "CAMERA2") << "a swing after the orbit";
        }
        if (i > 0 && lines[i - 1].action == "CAMERA2") {
            EXPECT_LE(partSeconds(lines[i]) - partSeconds(lines[i - 1]), 6.8);
            EXPECT_GE(partSeconds(lines[i]) - partSeconds(lines[i - 1]), 3.8);
        }
    }
    EXPECT_EQ(uses["FLYAWAY"], 1);
    EXPECT_GT(uses["CAMERA1"], 0);
    EXPECT_GT(uses["CAMERA2"], 0);
    // The last orbit is the part's last act and plays into the fade to black: it has swept
    // round and begun to climb (3.8 s) when the fade begins, and the land is still in view
    // then (6 s); the bull leaves the frame only some 9 s in, after the part's end.
    EXPECT_EQ(lines.back().action, "CAMERA2");
    const double fade = kParts[1].endSeconds - kParts[1].transitionSeconds - kParts[1].startSeconds;
    EXPECT_GE(fade - partSeconds(lines.back()), 3.8);
    EXPECT_LE(fade - partSeconds(lines.back()), 6.0);
    EXPECT_LT(kParts[1].endSeconds - kParts[1].startSeconds - partSeconds(lines.back()), 9.0);
}

TEST_F(Soundtrack, ParticleSyncSwitchesScenesOnPhraseStarts) {
    const std::vector<SyncLine> lines = checkSyncScript(
        text("part2/part2.snc"), {"CAMERA1", "CAMERA2", "CAMERA3", "CAMERA4", "FLASHWHITE", "BIGGERTORUS"},
        kParts[2]);
    std::map<std::string, int> uses;
    for (const SyncLine& s : lines) {
        ++uses[s.action];
        if (s.action.rfind("CAMERA", 0) == 0) {
            EXPECT_EQ(s.row, 0) << "scene switch off a phrase start at order " << s.order;
        }
    }
    // The first scene opens the part without an event, and a switch restarts its scene, so
    // the other two scenes are switched to once each and the first is never switched back to.
    EXPECT_EQ(uses["CAMERA1"], 0);
    EXPECT_EQ(uses["CAMERA2"], 1);
    EXPECT_EQ(uses["CAMERA3"], 1);
    for (const char* name : {"FLASHWHITE", "BIGGERTORUS"}) EXPECT_GT(uses[name], 0) << name;
    // Any event in the first four seconds of part time would show the tail of a white fade
    // from the part's first frame.
    for (const SyncLine& s : lines) {
        const double partTime = (s.order * 64 + s.row) * kRowSeconds - kParts[2].startSeconds;
        EXPECT_GE(partTime, 4.0) << s.action << " at order " << s.order << " row " << s.row;
    }
    // The part swells the knot from the accent's whole second of part time to the next: an
    // accent just before a whole second would barely show, one just after it could slip into
    // the second before if the clock runs a little behind the music.
    for (const SyncLine& s : lines) {
        if (s.action != "BIGGERTORUS") continue;
        const double partTime = (s.order * 64 + s.row) * kRowSeconds - kParts[2].startSeconds;
        const double intoSecond = partTime - std::floor(partTime + 1e-9);
        EXPECT_GE(intoSecond, 0.05) << "accent at order " << s.order << " row " << s.row;
        EXPECT_LE(intoSecond, 0.5) << "accent at order " << s.order << " row " << s.row;
    }
}

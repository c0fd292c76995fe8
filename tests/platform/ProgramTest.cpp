#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <iterator>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "TinyXm.h"
#include "parts/CraterPart.h"
#include "parts/CreditsPart.h"
#include "parts/EndingPart.h"
#include "parts/EnvironmentObjectPart.h"
#include "parts/GreetingsPart.h"
#include "parts/ParticleScenesPart.h"
#include "parts/TitlePart.h"
#include "runtime/CrossFade.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/FadeToBlack.h"
#include "runtime/PictureTransition.h"
#include "app/Show.h"

namespace {

enum Kind { Picture, Fade, Cross, Other };

// Tells the transition's class by trying one cast after another. A null pointer fails each cast
// and comes out as Other, as does an unknown class, so neither can match an expected join.
Kind kindOf(Transition* t) {
    if (dynamic_cast<PictureTransition*>(t)) return Picture;
    if (dynamic_cast<FadeToBlack*>(t)) return Fade;
    if (dynamic_cast<CrossFade*>(t)) return Cross;
    return Other;
}

TEST(Show, HoldsTheSevenPartsInShowOrderAndTheFiveTransitions) {
    Demo* demo = buildShow();
    EXPECT_EQ(demo->width, 512);
    EXPECT_EQ(demo->height, 256);
    EXPECT_EQ(demo->bits, 32);
    EXPECT_EQ(demo->windowed, 0) << "the show runs full screen";

    // Show order by data folder: part1, part3, part2, part6, part4, part5, part7.
    ASSERT_EQ(demo->partCount, kShowParts);
    EXPECT_TRUE(dynamic_cast<TitlePart*>(demo->parts[0]));
    EXPECT_TRUE(dynamic_cast<CraterPart*>(demo->parts[1]));
    EXPECT_TRUE(dynamic_cast<ParticleScenesPart*>(demo->parts[2]));
    EXPECT_TRUE(dynamic_cast<GreetingsPart*>(demo->parts[3]));
    EXPECT_TRUE(dynamic_cast<CreditsPart*>(demo->parts[4]));
    EXPECT_TRUE(dynamic_cast<EnvironmentObjectPart*>(demo->parts[5]));
    EXPECT_TRUE(dynamic_cast<EndingPart*>(demo->parts[6]));

    // The last two parts meet with a cut: no sixth transition.
    const struct {
        Kind kind;
        float duration;
    } joins[] = {{Picture, 7}, {Fade, 3}, {Fade, 5}, {Cross, 4}, {Cross, 4}};
    ASSERT_EQ(demo->transitionCount, 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(kindOf(demo->transitions[k]), joins[k].kind) << "transition " << k;
        EXPECT_EQ(demo->transitions[k]->duration, joins[k].duration) << "transition " << k;
    }

    ::testing::internal::CaptureStdout();  // destructors print their trace lines
    destroyShow(demo);
    ::testing::internal::GetCapturedStdout();
}

// ---- the program itself -------------------------------------------------------------------

struct ProgramRun {
    // The program's exit status, or -1 when the pipe could not be opened or the command did not
    // end by a normal exit.
    int status;
    std::string output;  // standard output and error together
};

// Runs the program in dir with the environment changes and the arguments; stdout and stderr
// are kept apart unless merged.
ProgramRun runProgram(const std::string& dir, const std::string& env, const std::string& args = "",
                      bool merged = true, std::string* err = nullptr) {
    // One fixed file, overwritten by each unmerged run. A merged run does not write it, so ask for
    // err only together with merged = false.
    std::string errFile = ::testing::TempDir() + "vt_program_stderr.txt";
    // The cd makes relative paths such as "--data ." mean the scratch folder. env takes both
    // settings (NAME=value) and removals (-u NAME), timeout ends a hanging program after 20
    // seconds, and the empty input keeps it from waiting on a terminal.
    std::string command = "cd '" + dir + "' && env " + env + " timeout 20 '" + VT_BUILD_DIR +
                          "/bin/vellatrox' " + args + " </dev/null " +
                          (merged ? "2>&1" : "2>'" + errFile + "'");
    ProgramRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    // The pipe is read to its end before this; a program with much to print would otherwise block
    // on a full pipe while pclose waits for it.
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (err) {
        std::ifstream in(errFile);
        err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return run;
}

// Deletes what an earlier run left under the same name, so each case starts with an empty music
// folder and needs a name of its own.
std::string freshDir(const std::string& name) {
    std::string dir = ::testing::TempDir() + "vt_program_" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/music'").c_str());
    return dir;
}

TEST(Program, EndsWithAFailureStatusWhenTheMusicCannotPlay) {
    struct Case {
        const char* name;
        const char* music;  // null: no music file
    } cases[] = {{"missing", nullptr}, {"junk", "not a module\n"}};
    for (const Case& c : cases) {
        std::string dir = freshDir(c.name);
        if (c.music) std::ofstream(dir + "/music/demotune18.xm") << c.music;
        // The dummy drivers stand in for screen and sound, so the music file is what makes the run
        // fail.
        ProgramRun run = runProgram(dir, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--data .");
        EXPECT_EQ(run.status, 1) << c.name << ":\n" << run.output;
        // The error number is left open, as the two cases need not share one; the text after it is
        // checked separately.
        EXPECT_NE(run.output.find("bass used for module replaying\nBASS Error("), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("): Can't play the file\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("music/demotune18.xm"), std::string::npos) << run.output;
    }
}

TEST(Program, ReportsAMissingDisplayAndEndsWithAFailureStatus) {
    std::string dir = freshDir("nodisplay");
    ASSERT_TRUE(TinyXm().write(dir + "/music/demotune18.xm"));
    // A whole timetable: the display is opened only after it is read.
    std::ofstream(dir + "/gurka.tsc") << "ZMV TIMESCRIPT\n7\n" << [] {
        std::string entries;
        for (int i = 0; i < 7; ++i) entries += std::to_string(i) + "\n" + std::to_string(i + 1) + "\n";
        return entries;
    }();
    ProgramRun run = runProgram(dir, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
                                "--data .");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("display error: "), std::string::npos) << run.output;
}

TEST(Program, AnswersItsOptionsOnTheRightStreamWithTheRightStatus) {
    std::string dir = freshDir("options");
    const struct Case {
        const char* args;
        int status;
        const char* out;  // expected in standard output ("" : nothing at all)
        const char* err;  // expected in standard error ("" : nothing at all)
    } cases[] = {
        {"--help", 0, "usage: vellatrox", ""},
        {"-h", 0, "--controls", ""},
        {"--version", 0, "vellatrox " VT_VERSION "\n", ""},
        {"--no-such-option", 2, "", "unknown option \"--no-such-option\""},
        {"--scale 0", 2, "", "--scale wants"},
        {"-- --help", 2, "", "unexpected argument \"--help\""},
        {"--data /no/such/folder", 1, "", "/no/such/folder: no such data folder"},
        {"--data /no/such/folder --", 1, "", "no such data folder"},  // -- ends the options
    };
    for (const Case& c : cases) {
        std::string err;
        ProgramRun run = runProgram(dir, "-u VELLATROX_DATA SDL_VIDEODRIVER=dummy", c.args, false, &err);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.output << err;
        if (*c.out) {
            EXPECT_NE(run.output.find(c.out), std::string::npos) << c.args << ": " << run.output;
        } else {
            EXPECT_EQ(run.output, "") << c.args;
        }
        if (*c.err) {
            EXPECT_NE(err.find(c.err), std::string::npos) << c.args << ": " << err;
            // A wrong command line also shows how to write a right one.
            if (c.status == 2) {
                EXPECT_NE(err.find("usage: vellatrox"), std::string::npos) << err;
            }
        } else {
            EXPECT_EQ(err, "") << c.args;
        }
    }
}

// SIGINT and SIGTERM end the program at its next load step or frame, with the shell's status
// for the signal (not 0, which would pass for a natural end). Sent early (while the show
// loads) and later (while it plays, or still loading on a slow machine): the same outcome.
// Either way the program frees the show it built: under the sanitizers the leak checker runs
// at its exit and finds nothing (a leak would also change the status).
TEST(Program, ASignalEndsTheShowWithTheSignalsStatus) {
    const std::string data = VT_DATA_TREE;
    if (::access((data + "/gurka.tsc").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no generated data tree at " << data;
#if defined(__SANITIZE_ADDRESS__)
    const int playingMs = 9000;  // the sanitizer tree loads the show ten times slower
#else
    const int playingMs = 2500;
#endif
    const struct {
        int signal;
        int afterMs;
        const char* option;  // null: none
        int status;
        const char* name;
    } cases[] = {
        {SIGINT, 100, nullptr, 130, "SIGINT"},
        {SIGTERM, 2500, nullptr, 143, "SIGTERM"},
        {SIGTERM, playingMs, "--mute", 143, "SIGTERM"},
        {SIGINT, playingMs, "--mute", 130, "SIGINT"},
    };
    for (const auto& c : cases) {
        const std::string log = ::testing::TempDir() + "vt_program_signal.log";
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(data.c_str()) != 0) ::_exit(99);
            std::freopen("/dev/null", "r", stdin);
            std::freopen(log.c_str(), "w", stdout);
            ::dup2(::fileno(stdout), 2);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=1", 1);  // whatever the tests run with
            const std::string program = std::string(VT_BUILD_DIR) + "/bin/vellatrox";
            ::execl(program.c_str(), program.c_str(), c.option, (char*)nullptr);
            ::_exit(98);
        }
        ::usleep(useconds_t(c.afterMs) * 1000);
        ::kill(pid, c.signal);
        int raw = 0;
        ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
        std::ifstream in(log);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(WIFEXITED(raw)) << c.name << " killed the program instead of stopping it";
        const std::string what = std::string(c.name) + " after " + std::to_string(c.afterMs) + " ms" +
                                 (c.option ? std::string(" with ") + c.option : std::string());
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << what << "\n" << output;
        EXPECT_NE(output.find(std::string("vellatrox: stopped by ") + c.name + "\n"), std::string::npos)
            << what << "\n" << output;
        EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << what << "\n" << output;
    }
}

}  // namespace

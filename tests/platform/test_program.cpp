/*
 * Checks buildShow() when it is given an array of part slots, some of them null, and then runs the
 * built program to see how it fails. The show tests fill the slots with parts that do nothing and
 * compare the resulting part order, transition types and durations with a table. The program tests
 * run the binary through a shell in a fresh folder and look at its exit status and combined
 * output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <typeinfo>

#include "TinyXm.h"
#include "runtime/CrossFade.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/FadeToBlack.h"
#include "runtime/PictureTransition.h"
#include "runtime/Show.h"

namespace {

// Does nothing when called; the tests only compare the addresses of these parts with what the show
// holds.
class StillPart : public DemoPart {
public:
    void init(Bitmap*) override {}
    void render(Bitmap*, float) override {}
    void onAction(int) override {}
};

enum Kind { Picture, Fade, Cross, Cut };

// Anything that is none of the three known classes counts as a Cut, a null pointer included.
Kind kindOf(Transition* t) {
    if (dynamic_cast<PictureTransition*>(t)) return Picture;
    if (dynamic_cast<FadeToBlack*>(t)) return Fade;
    if (dynamic_cast<CrossFade*>(t)) return Cross;
    return Cut;
}

// The program never destroys its show; a test does, so leak checkers see only real leaks.
void discard(Demo* demo) {
    // The parts are left alone: in these tests they are local arrays, and deleting them would be
    // an error.
    for (int k = 0; k < demo->transitionCount; ++k)
        delete demo->transitions[k];
    delete demo;
}

struct Join {
    Kind kind;
    float duration;
};

struct ShowCase {
    const char* name;
    // One flag per slot in show order; a false one becomes a null slot.
    bool present[kShowParts];
    // The transitions expected in the built show, in order. A cut at the end is not listed: six
    // parts have five gaps, but "second missing" names four joins.
    std::vector<Join> joins;
};

TEST(Show, JoinsThePartsThatExistWithTheirTransitions) {
    const ShowCase cases[] = {
        {"all seven",
         {1, 1, 1, 1, 1, 1, 1},
         {{Picture, 7}, {Fade, 3}, {Fade, 5}, {Cross, 4}, {Cross, 4}}},
        {"none", {0, 0, 0, 0, 0, 0, 0}, {}},
        // The second part missing: the first gap becomes a cut and the rest keep their parts.
        {"second missing", {1, 0, 1, 1, 1, 1, 1}, {{Cut, 0}, {Fade, 5}, {Cross, 4}, {Cross, 4}}},
        {"first and last only", {1, 0, 0, 0, 0, 0, 1}, {}},
        {"first three", {1, 1, 1, 0, 0, 0, 0}, {{Picture, 7}, {Fade, 3}}},
    };
    for (const ShowCase& c : cases) {
        StillPart parts[kShowParts];
        DemoPart* slots[kShowParts];
        int expectedParts = 0;
        for (int i = 0; i < kShowParts; ++i) {
            slots[i] = c.present[i] ? &parts[i] : nullptr;
            expectedParts += c.present[i];
        }
        Demo* demo = buildShow(slots);
        EXPECT_EQ(demo->width, 512) << c.name;
        EXPECT_EQ(demo->height, 256) << c.name;
        EXPECT_EQ(demo->bits, 32) << c.name;
        EXPECT_EQ(demo->windowed, 0) << c.name;
        ASSERT_EQ(demo->partCount, expectedParts) << c.name;
        // i walks the slots and k the built parts, so a null slot moves only i. With the second
        // part missing, slot 2 must be found at parts[1].
        for (int i = 0, k = 0; i < kShowParts; ++i) {
            if (!slots[i]) continue;
            EXPECT_EQ(demo->parts[k++], slots[i]) << c.name << ": show order";
        }
        // Asserted before the loop, which indexes the show's transitions by the size of the
        // expected list.
        ASSERT_EQ(demo->transitionCount, int(c.joins.size())) << c.name;
        for (size_t k = 0; k < c.joins.size(); ++k) {
            EXPECT_EQ(kindOf(demo->transitions[k]), c.joins[k].kind) << c.name << " join " << k;
            EXPECT_EQ(demo->transitions[k]->duration, c.joins[k].duration)
                << c.name << " join " << k;
        }
        discard(demo);
    }
}

TEST(Show, ACutNeverDraws) {
    StillPart parts[kShowParts];
    // The slots not named here are null, so the show has two parts and one gap, a cut.
    DemoPart* slots[kShowParts] = {&parts[0], nullptr, &parts[2]};
    Demo* demo = buildShow(slots);
    ASSERT_EQ(demo->transitionCount, 0);  // a trailing cut is simply no transition
    discard(demo);
    // A fourth slot puts a fade behind the cut. The cut now has to take an entry of its own, so
    // that the fade stays at the index of its gap.
    slots[3] = &parts[3];
    demo = buildShow(slots);
    ASSERT_EQ(demo->transitionCount, 2);
    Transition* cut = demo->transitions[0];
    // A transition starts its own duration before the part's end; with duration 0 this is 20 - 0 =
    // 20, the end itself.
    cut->init(20.0f - cut->duration, 20.0f, &parts[0], &parts[2], nullptr);
    // The loop draws a transition from its start until the part's end: never, for a cut.
    EXPECT_EQ(cut->start, 20.0f);
    EXPECT_EQ(cut->end, 20.0f);
    discard(demo);
}

// ---- the program itself -------------------------------------------------------------------

struct ProgramRun {
    // -1 when the pipe could not be opened or the command did not exit normally; otherwise its
    // exit status.
    int status;
    std::string output;  // standard output and error together
};

ProgramRun runProgram(const std::string& dir, const std::string& env) {
    // The program gets two arguments it is expected to ignore. timeout ends a run that hangs for
    // 20 seconds.
    std::string command = "cd '" + dir + "' && env " + env + " timeout 20 '" + VT_BUILD_DIR +
                          "/bin/vellatrox' ignored --arguments </dev/null 2>&1";
    ProgramRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    // Called after reading to the end of the pipe, so the program cannot be stuck on a full one
    // while pclose waits.
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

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
        ProgramRun run = runProgram(dir, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
        // Status 1 also tells this failure from a hang, which timeout would report as 124.
        EXPECT_EQ(run.status, 1) << c.name << ":\n" << run.output;
        EXPECT_NE(run.output.find("bass used for module replaying\nBASS Error("), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("): Can't play the file\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("music/demotune18.xm"), std::string::npos) << run.output;
    }
}

TEST(Program, ReportsAMissingDisplayAndEndsWithAFailureStatus) {
    std::string dir = freshDir("nodisplay");
    // A playable song rules out the music as the cause, leaving the missing display.
    ASSERT_TRUE(TinyXm().write(dir + "/music/demotune18.xm"));
    ProgramRun run =
        runProgram(dir, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("display error: "), std::string::npos) << run.output;
}

}  // namespace

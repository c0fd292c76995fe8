/*
 * Checks how the viewer's command line becomes a ViewerOptions, with no viewer or display started.
 * The parsing cases go through a small helper that builds an argv from plain strings, so each test
 * states just the arguments after the program name. The tests cover accepted options with their
 * defaults, then help, version and refusals with part of their message, and last the lookup of a
 * part by number or name, called directly and once through --part. No state is shared between the
 * tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ViewerOptions.h"

namespace {

using Action = ViewerOptions::Action;

// Takes its arguments by value because argv needs writable characters, and these copies stay alive
// until the parser returns.
ViewerOptions parse(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken: inserting moves the strings, which
    // would leave earlier pointers dangling.
    args.insert(args.begin(), "vellatrox");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    // The closing null follows the C convention for argv and is not counted, since the count
    // passed on comes from args.
    argv.push_back(nullptr);
    return parseViewerOptions(int(args.size()), argv.data());
}

TEST(ViewerOptions, ReadsEachOptionAndKeepsTheDefaultsOtherwise) {
    ViewerOptions none = parse({});
    EXPECT_EQ(none.action, Action::Play);
    EXPECT_FALSE(none.window);
    // Zero can only mean that no scale was given, as "--scale 0" is refused; the same holds for
    // part below.
    EXPECT_EQ(none.scale, 0);
    EXPECT_FALSE(none.fit || none.mute || none.loop || none.status || none.controls || none.timeline ||
                 none.watch);
    EXPECT_EQ(none.from, 0.0);
    EXPECT_EQ(none.part, 0);

    ViewerOptions all = parse({"--window", "--scale", "3", "--mute", "--from", "12.5", "--loop", "--status",
                               "--controls", "--data", "some/dir"});
    ASSERT_EQ(all.action, Action::Play) << all.error;
    EXPECT_TRUE(all.window && all.mute && all.loop && all.status && all.controls);
    EXPECT_EQ(all.scale, 3);
    EXPECT_FALSE(all.fit);
    // 12.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(all.from, 12.5);
    EXPECT_EQ(all.data, "some/dir");
    // The link runs one way: --timeline turns the controls on, but --controls leaves the timeline
    // off.
    EXPECT_FALSE(all.timeline);

    // The timeline is steered by keys and clicks: it brings the controls along.
    ViewerOptions timeline = parse({"--timeline"});
    ASSERT_EQ(timeline.action, Action::Play) << timeline.error;
    EXPECT_TRUE(timeline.timeline && timeline.controls);

    // The last of --window / --fullscreen counts; "fit" is a scale; = joins a value too.
    ViewerOptions later = parse({"--window", "--fullscreen", "--scale=fit", "--part", "7"});
    ASSERT_EQ(later.action, Action::Play) << later.error;
    EXPECT_FALSE(later.window);
    EXPECT_TRUE(later.fit);
    EXPECT_EQ(later.part, 7);

    // Watching steers too: the keys are how a maker moves around the show being edited.
    ViewerOptions watch = parse({"--watch"});
    ASSERT_EQ(watch.action, Action::Play) << watch.error;
    EXPECT_TRUE(watch.watch && watch.controls);
}

TEST(ViewerOptions, AnswersHelpAndVersionAndRefusesWhatItCannotUse) {
    const struct Case {
        std::vector<std::string> args;
        Action action;
        const char* error;  // part of the message, for Action::Error
    } cases[] = {
        {{"--help"}, Action::Help, ""},
        {{"-h", "--bogus"}, Action::Help, ""},  // help wins over what follows
        {{"--version"}, Action::Version, ""},
        {{"--bogus"}, Action::Error, "unknown option \"--bogus\""},
        {{"-x"}, Action::Error, "unknown option \"-x\""},
        {{"--help=x"}, Action::Error, "--help takes no value"},
        {{"--window=yes"}, Action::Error, "--window takes no value"},
        {{"--scale"}, Action::Error, "--scale needs a value"},
        {{"--scale", "--"}, Action::Error, "--scale needs a value"},  // "--" ends the options
        {{"--scale", "0"}, Action::Error, "--scale wants"},
        {{"--scale", "2x"}, Action::Error, "--scale wants"},
        {{"--scale", "17"}, Action::Error, "--scale wants"},
        {{"--from", "-1"}, Action::Error, "--from wants"},
        {{"--from", "nan"}, Action::Error, "--from wants"},
        {{"--from", "1e999"}, Action::Error, "--from wants"},
        {{"--part", "0"}, Action::Error, "--part wants a part from 1 to 7"},
        {{"--part", "8"}, Action::Error, "--part wants a part from 1 to 7"},
        {{"--part", "e"}, Action::Error, "or a name (title, crater,"},  // environment object or ending
        {{"--part", "crater2"}, Action::Error, "got \"crater2\""},
        {{"--from", "3", "--part", "2"}, Action::Error, "not both"},
        {{"--data", ""}, Action::Error, "--data wants a folder"},
        {{"show"}, Action::Error, "unexpected argument \"show\""},
        {{"--", "--help"}, Action::Error, "unexpected argument \"--help\""},
        {{"--"}, Action::Play, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        // The joined arguments name the failing case, since all cases share the same expectations.
        for (const std::string& a : c.args) line += a + " ";
        ViewerOptions o = parse(c.args);
        EXPECT_EQ(o.action, c.action) << line << o.error;
        if (c.action == Action::Error) {
            // Matches a fragment, so a message can be reworded around it; for the other actions
            // the error column is not looked at.
            EXPECT_NE(o.error.find(c.error), std::string::npos) << line << o.error;
        }
    }
}

// --part takes a part's number or its name: any case, '-' or '_' for a space, a beginning that
// fits one part alone.
TEST(ViewerOptions, PartTakesANumberOrAName) {
    // Part 0 means that nothing matched or the choice was open: "c" begins both crater and
    // credits, while "titles" runs past the name it resembles. Three letters are enough to tell
    // "env" (6) from "end" (7).
    const struct Case {
        const char* given;
        int part;
    } cases[] = {
        {"1", 1},        {"7", 7},          {"title", 1},       {"Crater", 2},
        {"particles", 3}, {"greet", 4},      {"credits", 5},     {"environment-object", 6},
        {"env", 6},      {"ENDING", 7},     {"end", 7},         {"environment_object", 6},
        {"c", 0},        {"", 0},           {"titles", 0},      {"0", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(partNamed(c.given), c.part) << '"' << c.given << '"';
    // Takes a name through the whole parser, joined by =, to show that --part resolves names to
    // the same numbers.
    ViewerOptions o = parse({"--part=greetings"});
    ASSERT_EQ(o.action, Action::Play) << o.error;
    EXPECT_EQ(o.part, 4);
}

}  // namespace

/*
 * Checks how a command line becomes a RecordOptions and what message a bad one gives. The tests
 * hand their words to parse, which builds the argument array for parseRecordOptions, and then
 * compare the filled fields or the error text. The options object belongs to the caller, so one
 * test can parse into it twice and see what the second call clears. File names are compared as
 * text only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordOptions.h"

namespace {

bool parse(std::vector<std::string> args, RecordOptions& o, std::string& error) {
    // Slot 0 is the program's name, as in main. Inserting it may move the strings, so it has to
    // happen before pointers to them are taken.
    args.insert(args.begin(), "vellatrox-record");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    return parseRecordOptions(int(argv.size()), argv.data(), o, error);
}

TEST(RecordOptions, ReadsEveryOption) {
    RecordOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--out",   "v.mp4", "--fps",   "25",   "--scale", "3",       "--from", "1.5",
                       "--to",    "4",     "--still", "2.25", "a.png",   "--still", "0",      "b.png",
                       "--sheet", "s.png", "--every", "0.5",  "--data",  "tree"},
                      o, error))
        << error;
    EXPECT_EQ("v.mp4", o.out);
    EXPECT_EQ(25, o.fps);
    EXPECT_EQ(3, o.scale);
    EXPECT_DOUBLE_EQ(1.5, o.from);
    EXPECT_DOUBLE_EQ(4.0, o.to);
    ASSERT_EQ(2u, o.stills.size());
    EXPECT_DOUBLE_EQ(2.25, o.stills[0].time);
    // Stills keep the order of the command line, not of time: 2.25 s comes before 0 s.
    EXPECT_EQ("a.png", o.stills[0].path);
    EXPECT_EQ("b.png", o.stills[1].path);
    EXPECT_EQ("s.png", o.sheet);
    EXPECT_DOUBLE_EQ(0.5, o.every);
    EXPECT_EQ("tree", o.dataDir);
}

TEST(RecordOptions, ValuesAfterAnEqualsSignAndRepeatedParses) {
    RecordOptions o;
    std::string error;
    ASSERT_TRUE(
        parse({"--out=v.mp4", "--fps=25", "--still=2.5", "a.png", "--data=tree", "--log=t.log", "--verbose"},
              o, error))
        << error;
    EXPECT_EQ("v.mp4", o.out);
    EXPECT_EQ(25, o.fps);
    ASSERT_EQ(1u, o.stills.size());
    // The equals sign carries only the first of --still's two values; the file name is the next
    // argument.
    EXPECT_DOUBLE_EQ(2.5, o.stills[0].time);
    EXPECT_EQ("a.png", o.stills[0].path);
    EXPECT_EQ("tree", o.dataDir);
    EXPECT_EQ("t.log", o.log);
    EXPECT_TRUE(o.verbose);
    // A second parse in the same process starts from the first argument again.
    ASSERT_TRUE(parse({"--sheet", "s.png"}, o, error)) << error;
    EXPECT_EQ("s.png", o.sheet);
    // The same o is parsed into again, so an empty out shows that parsing resets what the call
    // before had set.
    EXPECT_TRUE(o.out.empty());
}

TEST(RecordOptions, HelpAndVersionNeedNothingElse) {
    for (const char* arg : {"-h", "--help", "--version"}) {
        RecordOptions o;
        std::string error;
        // Success despite the unknown option shows that it is not reported once help or version is
        // asked for; the need for an output is lifted too.
        EXPECT_TRUE(parse({arg, "--bogus"}, o, error)) << arg << ": " << error;
        EXPECT_EQ(std::string(arg) == "--version", o.version) << arg;
        EXPECT_EQ(std::string(arg) != "--version", o.help) << arg;
    }
}

TEST(RecordOptions, DefaultsRunTheWholeShowAtSixtyFrames) {
    RecordOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--out", "v.mp4"}, o, error)) << error;
    EXPECT_EQ(60, o.fps);
    EXPECT_EQ(1, o.scale);
    EXPECT_DOUBLE_EQ(0.0, o.from);
    EXPECT_FALSE(o.hasEnd());
    EXPECT_DOUBLE_EQ(4.0, o.every);
}

TEST(RecordOptions, MistakesAreNamed) {
    // Two cases are easy to misread. --s is refused as ambiguous, not as unknown, because several
    // names begin with it. --fps= does have a value, an empty one, so it fails the number check
    // and not the check for a missing value.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "nothing to write"},
        {{"--out"}, "--out needs a value"},
        {{"--still", "3"}, "--still needs a time and a file name"},
        {{"--out", "v.mp4", "--fps", "0"}, "--fps wants a whole number from 1 to 1000, got \"0\""},
        {{"--out", "v.mp4", "--fps", "29.97"}, "--fps wants a whole number"},
        {{"--out", "v.mp4", "--scale", "9"}, "--scale wants a whole number from 1 to 8"},
        {{"--out", "v.mp4", "--from", "-1"}, "--from wants seconds"},
        {{"--out", "v.mp4", "--to", "nan"}, "--to wants seconds"},
        {{"--out", "v.mp4", "--to", "5s"}, "--to wants seconds from 0 to 36000, got \"5s\""},
        {{"--out", "v.mp4", "--from", "4", "--to", "4"}, "--to must be later than --from"},
        {{"--sheet", "s.png", "--every", "0"}, "--every wants a positive number"},
        {{"--out", "v.mp4", "--speed", "2"}, "unknown option \"--speed\""},
        {{"v.mp4"}, "unexpected argument \"v.mp4\""},
        {{"--still", "1", "a.png", "--", "--out"}, "unexpected argument \"--out\""},  // "--" ends the options
        {{"--out", "v.mp4", "--verbose=1"}, "--verbose takes no value"},
        {{"--out", "v.mp4", "--s", "1"}, "ambiguous option \"--s\""},  // --scale, --still, --sheet
        {{"--out", "v.mp4", "-x"}, "unknown option \"-x\""},
        {{"--still=3"}, "--still needs a time and a file name"},
        {{"--out", "v.mp4", "--fps="}, "--fps wants a whole number from 1 to 1000, got \"\""},
    };
    for (const Case& c : cases) {
        RecordOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.message;
        // A substring search, so a case may give just the start of a long message.
        EXPECT_NE(std::string::npos, error.find(c.message)) << "got: " << error;
    }
}

}  // namespace

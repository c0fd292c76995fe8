// The command-line conventions of the tools, run as their users run them: help and version on
// standard output, usage errors (exit 2) and failures (exit 1) on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolFiles.h"

using namespace toolfiles;

namespace {

struct Tool {
    std::string name, path;
    bool playsWithoutArguments = false;  // the show and the figures run with none
};

struct Outcome {
    int status;
    std::string out, err;
};

// Runs the tool inside folder, so that a stray argument taken for an output name shows up there;
// its standard output goes to outFile, else to a file that is read back.
Outcome runIn(const std::string& folder, const Tool& tool, const std::vector<std::string>& args,
              const std::string& outFile = "") {
    std::vector<std::string> shell = {"-c", "cd \"$0\" && exec \"$@\"", folder, tool.path};
    shell.insert(shell.end(), args.begin(), args.end());
    const std::string out = outFile.empty() ? folder + "/../stdout" : outFile;
    const char* path = std::getenv("PATH");
    ToolRun r = run("/bin/sh", shell, path ? path : "/usr/bin:/bin", out);
    Outcome result{r.status, outFile.empty() ? readFile(out) : "", r.err};
    if (outFile.empty()) std::filesystem::remove(out);
    return result;
}

bool isEmptyFolder(const std::string& folder) { return std::filesystem::is_empty(folder); }

class CommandLine : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override {
        root_ = makeTempFolder();
        ASSERT_FALSE(root_.empty());
        cwd_ = root_ + "/cwd";
        std::filesystem::create_directory(cwd_);
    }
    void TearDown() override { removeFolder(root_); }
    std::string root_, cwd_;
};

TEST_P(CommandLine, HelpVersionAndUsageErrors) {
    const Tool& tool = GetParam();
    const std::string usage = "usage: " + tool.name + " ";
    const std::string me = tool.name + ": ";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // what standard output starts with ("" = nothing)
        std::string err;  // a piece of standard error ("" = nothing)
        const char* outFile = "";  // standard output, when not a file read back
    };
    std::vector<Case> cases = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--help", "--bogus"}, 0, usage, ""},  // help wins over what follows
        {{"--version"}, 0, tool.name + " " VT_VERSION "\n", ""},
        {{"--vers"}, 0, tool.name + " " VT_VERSION "\n", ""},  // a unique abbreviation
        {{"--bogus"}, 2, "", me + "unknown option \"--bogus\"\n" + usage},
        {{"-q"}, 2, "", me + "unknown option \"-q\"\n" + usage},
        {{"--help=yes"}, 2, "", me + "--help takes no value\n" + usage},
        // What could not be written is a failure, not a success nobody saw.
        {{"--help"}, 1, "", me + "standard output: cannot write to it: No space left on device\n", "/dev/full"},
        {{"--version"}, 1, "", me + "standard output: cannot write to it: No space left on device\n", "/dev/full"},
    };
    if (!tool.playsWithoutArguments) cases.push_back({{}, 2, "", usage});
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(tool.name + " " + line + c.outFile);
        Outcome r = runIn(cwd_, tool, c.args, c.outFile);
        EXPECT_EQ(c.status, r.status) << r.err;
        if (c.out.empty()) EXPECT_EQ("", r.out);
        else EXPECT_EQ(c.out, r.out.substr(0, c.out.size())) << r.out;
        if (c.err.empty()) EXPECT_EQ("", r.err);
        else EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
        // Nothing is written for a request for help or a mistake ("-h" is no output folder).
        EXPECT_TRUE(isEmptyFolder(cwd_));
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, CommandLine,
                         ::testing::Values(Tool{"vellatrox", VT_VIEWER, true},
                                           Tool{"vellatrox-assets", VT_ASSETS_TOOL},
                                           Tool{"vellatrox-inspect", VT_INSPECT_TOOL},
                                           Tool{"vellatrox-record", VT_RECORD_TOOL},
                                           Tool{"vellatrox-stats", VT_STATS_TOOL, true}),
                         [](const ::testing::TestParamInfo<Tool>& info) {
                             const size_t dash = info.param.name.find('-');
                             return dash == std::string::npos ? std::string("show") : info.param.name.substr(dash + 1);
                         });

// After "--" everything is an operand, even what looks like an option; a file that is not there
// is a failure (exit 1) that names it.
TEST(CommandLineOperands, DoubleDashEndsTheOptionsAndMissingFilesAreNamed) {
    std::string root = makeTempFolder(), cwd = root + "/cwd";
    std::filesystem::create_directory(cwd);
    const Tool assets{"vellatrox-assets", VT_ASSETS_TOOL}, inspect{"vellatrox-inspect", VT_INSPECT_TOOL},
        record{"vellatrox-record", VT_RECORD_TOOL};
    struct Case {
        Tool tool;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {inspect, {"--", "-h"}, 1, "vellatrox-inspect: -h: no such file\n"},
        {inspect, {"/nonexistent/x.lwo"}, 1, "vellatrox-inspect: /nonexistent/x.lwo: no such file\n"},
        {record,
         {"--still", "1", "x.png", "--", "--help"},
         2,
         "vellatrox-record: unexpected argument \"--help\""},
        // "--" is never a value: it ends the options, and --still lacks its file.
        {record, {"--still", "5", "--", "-s.png"}, 2, "vellatrox-record: --still needs a time and a file name\n"},
        {record,
         {"--still", "5", "--sheet", "s.png"},
         2,
         "vellatrox-record: --still needs a time and a file name, not the option \"--sheet\""},
        {inspect, {"--png", "--", "x.pcx"}, 2, "vellatrox-inspect: --png needs a value\n"},
        {record,
         {"--data", "/nonexistent/tree", "--still", "1", "x.png"},
         1,
         "vellatrox-record: /nonexistent/tree: no such data folder\n"},
        {record,
         {"--data=/nonexistent/tree", "--still=1", "x.png"},
         1,
         "vellatrox-record: /nonexistent/tree: no such data folder\n"},
        {assets,
         {"/dev/null/tree"},
         1,
         "vellatrox-assets: /dev/null/tree: cannot create the folder: Not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.name + " " + c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        Outcome r = runIn(cwd, c.tool, c.args);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
        // A usage error shows the usage; a failure is no mistake on the command line.
        EXPECT_EQ(c.status == 2, r.err.find("usage: " + c.tool.name) != std::string::npos) << r.err;
    }
    EXPECT_TRUE(isEmptyFolder(cwd));

    // The generator writes its tree into a folder named "-h" when told so after "--".
    Outcome r = runIn(cwd, assets, {"--", "-h"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(exists(cwd + "/-h/gurka.tsc"));
    removeFolder(root);
}

}  // namespace

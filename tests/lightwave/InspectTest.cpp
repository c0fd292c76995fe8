/*
 * Runs the built vellatrox-inspect as a child process and checks its report on standard output,
 * its messages on standard error and its exit status. inspect() puts the command together, runs it
 * through a shell and returns all three in an Inspection. Input comes from the shared test data or
 * from files the tests write to a TempDir. Since the shell splits the arguments, callers put
 * quotes around temporary paths.
 */
#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"

namespace {

struct Inspection {
    std::string out;
    std::string err;
    int status;
};

// Returns an empty string if the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
std::string slurp(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Runs the inspector on the arguments, from folder (the shared test data directory unless
// told), after the shell words in env.
Inspection inspect(const std::string& args, const std::string& folder = VT_SHARED_TESTDATA,
                   const std::string& env = "") {
    TempDir streams;
    const std::string err = streams.file("stderr");
    // VELLATROX_DATA is unset first, so a setting on the machine cannot change the result; env
    // then stands right before the program name, where the shell applies an assignment to that
    // command alone. Standard error goes to a file because popen hands back standard output only.
    // After a failed cd the && keeps the program from running.
    std::string command = "cd '" + folder + "' && unset VELLATROX_DATA && " + env +
                          " '" VT_BUILD_DIR "/bin/vellatrox-inspect' " + args + " 2>'" + err + "'";
    Inspection r;
    std::FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    // Read to the end before pclose, which closes the pipe; a program still writing would then be
    // cut off.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    // pclose returns a wait status, from which WEXITSTATUS takes the exit code.
    r.status = WEXITSTATUS(pclose(p));
    r.err = slurp(err);
    return r;
}

}  // namespace

TEST(Inspect, ObjectAndSceneFactsOneLineEach) {
    VT_NEEDS_SHARED_TESTDATA();
    Inspection r = inspect("lightwave/bluewithcylindrictexz.lwo lightwave/ballcone.lws");
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so an extra line fails as well. One empty line separates two
    // reports and none follows the last.
    EXPECT_EQ(r.out,
              "file: lightwave/bluewithcylindrictexz.lwo\n"
              "format: lwob\n"
              "points: 8\n"
              "polygons: 6\n"
              "polygons_over_3: 6\n"
              "surfaces: 1\n"
              "surface[0]: name=Test colour=0x0080C0 transparency=0 flags=0x00 mask=1 "
              "image=C:\\Users\\ACG\\Desktop\\ASSIMP\\r35\\test\\models\\3DS\\IMAGE2.jpg\n"
              "\n"
              "file: lightwave/ballcone.lws\n"
              "format: lws\n"
              "objects: 2\n"
              "object[0]: file=greenball.lwo keys=1\n"
              "object[1]: file=redcone.lwo keys=3\n"
              "lights: 1\n"
              "camera_keys: 3\n");
}

TEST(Inspect, PicturesAsDeclaredAndDecoded) {
    VT_NEEDS_SHARED_TESTDATA();
    TempDir dir;
    std::string png = dir.file("earth.png");
    Inspection r = inspect("--png '" + png + "' pcx/gimp_earth_257x129.pcx pcx/im_earth_512x256.pcx");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "file: pcx/gimp_earth_257x129.pcx\n"
              "format: pcx\nwidth: 257\nheight: 129\nrgb_md5: aa23926208882c30d1b5841fe974ee95\n\n"
              "file: pcx/im_earth_512x256.pcx\n"
              "format: pcx\nwidth: 512\nheight: 256\nrgb_md5: 5eb408aa4a8329716e38eb7b26d1b8e7\n");
    std::FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Covers the 8 byte signature, then length, type, width and height at 4 bytes each: 8 + 4 * 4
    // = 24.
    unsigned char header[24];
    ASSERT_EQ(std::fread(header, 1, 24, f), 24u);
    std::fclose(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    // The width fills bytes 16 to 19, lowest byte last. 257 & 0xFF is 1, while 512, the second
    // picture's width, would give 0, so this also shows that the first picture was written.
    EXPECT_EQ(header[19], 257 & 0xFF);  // width, big-endian in IHDR
}

TEST(Inspect, LoaderTraceLinesOnlyWhenAskedFor) {
    VT_NEEDS_SHARED_TESTDATA();
    // These two lines are 41 characters long, so no trace may come before them.
    EXPECT_EQ(inspect("lightwave/redcone.lwo").out.substr(0, 41), "file: lightwave/redcone.lwo\nformat: lwob\n");
    Inspection r = inspect("--verbose lightwave/redcone.lwo");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 19), "found 26 vertices \n") << r.out;
    EXPECT_NE(r.out.find("file: lightwave/redcone.lwo\nformat: lwob\npoints: 26\n"), std::string::npos) << r.out;
}

TEST(Inspect, RelativeNamesAlsoInTheDataTree) {
    VT_NEEDS_SHARED_TESTDATA();
    struct Case {
        std::string args, env;
        int status;
        std::string out, err;
    } cases[] = {
        {"--data '" VT_SHARED_TESTDATA "' lightwave/redcone.lwo", "", 0,
         "file: lightwave/redcone.lwo\nformat: lwob\npoints: 26\n", ""},
        {"--data='" VT_SHARED_TESTDATA "' /nonexistent.lwo", "", 1, "",
         "vellatrox-inspect: /nonexistent.lwo: no such file\n"},
        {"lightwave/redcone.lwo", "VELLATROX_DATA='" VT_SHARED_TESTDATA "'", 0,
         "file: lightwave/redcone.lwo\nformat: lwob\npoints: 26\n", ""},
        {"lightwave/redcone.lwo", "", 1, "", "vellatrox-inspect: lightwave/redcone.lwo: no such file\n"},
        {"--data /nonexistent lightwave/redcone.lwo", "", 1, "",
         "vellatrox-inspect: /nonexistent: no such data folder\n"},
    };
    for (const Case& c : cases) {
        // Started from /, where the relative name is not found, so the file has to come from
        // --data or VELLATROX_DATA.
        Inspection r = inspect(c.args, "/", c.env);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        // Compares the opening of the report only; an empty expected text matches any output,
        // which leaves those cases to the status and the error text.
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

TEST(Inspect, ModuleAsTheDeviceLessPlayerPlaysIt) {
    VT_NEEDS_SHARED_TESTDATA();
    Inspection r = inspect("xm/zb-tnt.xm");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "file: xm/zb-tnt.xm\nformat: xm\norders: 13\nchannels: 8\nduration: 92.160\n");
}

TEST(Inspect, ScriptsListWhatTheReadersRead) {
    VT_NEEDS_SHARED_TESTDATA();
    TempDir dir;
    std::string sync = dir.file("part.snc"), time = dir.file("show.tsc");
    std::FILE* f = std::fopen(sync.c_str(), "w");
    // Events are out of order, and the header and one action differ in case. The report must sort
    // them by order, then row, with actions in lower case: "2 16 cut" comes out last, as event[2].
    std::fputs("zmv syncscript\n2 16 cut\n0 0 flash\n1 4 FLASH\n", f);
    std::fclose(f);
    f = std::fopen(time.c_str(), "w");
    // The 1 is the number of entries; an entry is two lines, its start and its end.
    std::fputs("ZMV TIMESCRIPT\n1\n0\n12.5\n", f);
    std::fclose(f);
    Inspection r = inspect("'" + sync + "' '" + time + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "file: " + sync + "\n"
              "format: syncscript\nevents: 3\n"
              "event[0]: order=0 row=0 action=flash\n"
              "event[1]: order=1 row=4 action=flash\n"
              "event[2]: order=2 row=16 action=cut\n\n"
              "file: " + time + "\n"
              "format: timescript\nentries: 1\nentry[0]: start=0 end=12.5\n");
}

TEST(Inspect, UnreadableFilesAreNamedOnStandardErrorWithTheReason) {
    VT_NEEDS_SHARED_TESTDATA();
    TempDir dir;
    std::string cut = dir.file("cut.lwo"), text = dir.file("notes.txt"), locked = dir.file("locked.lws");
    // Keeps the first 300 bytes of an object, so its PNTS chunk claims more data than is left.
    std::system(("head -c 300 '" VT_SHARED_TESTDATA "/lightwave/greenball.lwo' > '" + cut + "'").c_str());
    std::system(("echo hello > '" + text + "' && echo LWSC > '" + locked + "' && chmod 000 '" + locked + "'")
                    .c_str());
    struct Case {
        std::string file, reason;
    };
    std::vector<Case> cases = {
        {"/nonexistent.lwo", "no such file"},
        {dir.path, "a folder, not a data file"},
        {text, "not a kind of file the show reads"},
        {cut, "chunk PNTS at offset 26 runs past the end of the file"},
    };
    if (::geteuid() != 0)
        cases.push_back({locked, "cannot read it: Permission denied"});  // root reads anything
    std::string args;
    // The bad names go into one command, ahead of a good file, to show that a failure does not
    // stop the run.
    for (const Case& c : cases) args += "'" + c.file + "' ";
    Inspection r = inspect(args + "lightwave/redcone.lwo");
    EXPECT_EQ(r.status, 1);
    for (const Case& c : cases)
        EXPECT_NE(r.err.find("vellatrox-inspect: " + c.file + ": " + c.reason), std::string::npos) << r.err;
    // The readable file after them is still inspected, and standard output holds only reports.
    EXPECT_EQ(r.out.substr(0, 52), "file: lightwave/redcone.lwo\nformat: lwob\npoints: 26\n") << r.out;
    EXPECT_EQ(r.out.find("vellatrox-inspect"), std::string::npos) << r.out;
}

// What the show would refuse, or would read only in part, the inspector names with the show's
// reason and exit status 1: a module cut short, files larger than the show reads of their
// kind, a time script cut inside its entries (whose block still shows what was read).
TEST(Inspect, DamagedFilesFailWithTheShowsOwnReasons) {
    VT_NEEDS_SHARED_TESTDATA();
    TempDir dir;
    const std::string cutModule = dir.file("cut.xm"), bigScript = dir.file("big.snc"),
                      bigScene = dir.file("big.lws"), cutScript = dir.file("cut.tsc");
    std::system(("head -c 20000 '" VT_SHARED_TESTDATA "/xm/zb-tnt.xm' > '" + cutModule + "'").c_str());
    // The first line marks the file as a script; 9000000 zero bytes, turned into newlines by tr,
    // then take it over the limit of 8388608.
    std::system(("{ echo 'ZMV SYNCSCRIPT'; head -c 9000000 /dev/zero | tr '\\0' '\\n'; } > '" + bigScript + "'").c_str());
    std::system(("{ echo LWSC; head -c 17000000 /dev/zero | tr '\\0' '\\n'; } > '" + bigScene + "'").c_str());
    std::FILE* f = std::fopen(cutScript.c_str(), "w");
    // Announces 7 entries but holds three: 0 to 10, 10 to 20 and 20 to 30.
    std::fputs("ZMV TIMESCRIPT\n7\n0\n10\n10\n20\n20\n30\n", f);
    std::fclose(f);
    const struct {
        std::string file, reason, block;
    } cases[] = {
        {cutModule, "the file ends inside instrument 2: 32 bytes are missing", "format: xm\n"},
        {bigScript, "it is larger than 8388608 bytes, the most the show reads for a script", ""},
        {bigScene, "it is larger than 16777216 bytes, the most the show reads for a scene", ""},
        {cutScript, "the file ends after 3 of its 7 entries", "format: timescript\nentries: 3\n"},
    };
    for (const auto& c : cases) {
        Inspection r = inspect("'" + c.file + "'");
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.err;
        // rfind with position 0 can match only at the start, so the message must open standard
        // error.
        EXPECT_EQ(r.err.rfind("vellatrox-inspect: " + c.file + ": " + c.reason, 0), 0u) << r.err;
        // An empty block means that nothing may be printed. Otherwise the 7 counts the six
        // characters of "file: " and the newline after the name, and the report is compared up to
        // the end of block.
        if (c.block.empty()) EXPECT_EQ(r.out, "") << c.file;
        else EXPECT_EQ(r.out.substr(0, 7 + c.file.size() + c.block.size()), "file: " + c.file + "\n" + c.block);
    }
}

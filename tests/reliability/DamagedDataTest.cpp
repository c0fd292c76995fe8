// The show over damaged data, as its users run it: the recorder and the live program on a copy
// of the generated data tree with one or two files damaged. Neither plays such a show as a
// success: each ends with status 1, every damaged file named on standard error, and nothing
// written in place of the recorder's output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Run {
    int status = -1;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Run runCommand(const std::string& command, const std::string& errFile) {
    Run r;
    const int raw = std::system((command + " </dev/null >/dev/null 2>'" + errFile + "'").c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = slurp(errFile);
    return r;
}

// A fresh copy of the generated data tree, damaged by `damage` (run inside it).
std::string damagedTree(const std::string& name, const std::function<void(const std::string&)>& damage) {
    const std::string dir = ::testing::TempDir() + "vt_damaged_" + name;
    std::system(("chmod -R u+rwX '" + dir + "' 2>/dev/null; rm -rf '" + dir + "' && cp -r '" VT_DATA_TREE "' '" +
                 dir + "'")
                    .c_str());
    damage(dir);
    return dir;
}

void write(const std::string& path, const std::string& text) {
    std::remove(path.c_str());
    std::ofstream(path, std::ios::binary) << text;
}

std::string entries(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += std::to_string(i * 10) + "\n" + std::to_string(i * 10 + 10) + "\n";
    return lines;
}

// Both programs on the tree: each must end with status 1 and name every file in `named`.
void expectBothRefuse(const std::string& dir, const std::vector<std::string>& named, const std::string& what) {
    const std::string sheet = dir + ".png";
    std::remove(sheet.c_str());
    const Run record = runCommand("timeout 120 '" VT_BUILD_DIR "/bin/vellatrox-record' --data '" + dir +
                                      "' --fps 2 --sheet '" + sheet + "' --log '" + dir + ".log'",
                                  dir + ".record.err");
    const Run live = runCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 '" VT_BUILD_DIR
                                "/bin/vellatrox' --data '" + dir + "' --window",
                                dir + ".live.err");
    for (const auto& [program, run] : {std::make_pair("vellatrox-record", record), std::make_pair("vellatrox", live)}) {
        EXPECT_EQ(run.status, 1) << what << ": " << program << "\n" << run.err;
        for (const std::string& file : named)
            EXPECT_NE(run.err.find(file + ": "), std::string::npos) << what << ": " << program << " names " << file
                                                                    << "\n" << run.err;
        EXPECT_NE(run.err.find(std::string(program) + ": the show's data is missing or damaged: "), std::string::npos)
            << what << ": " << program << "\n" << run.err;
    }
    struct stat st;
    EXPECT_NE(::stat(sheet.c_str(), &st), 0) << what << ": the recorder wrote its sheet";
}

}  // namespace

// Each way the timetable can be damaged; the show ends before its display opens.
TEST(DamagedData, ATimeScriptThatCannotTimeTheShowEndsBothProgramsWithStatus1) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* reason;
    } cases[] = {
        {"empty", [](const std::string& d) { write(d + "/gurka.tsc", ""); }, "the time script is empty"},
        {"magic alone", [](const std::string& d) { write(d + "/gurka.tsc", "ZMV TIMESCRIPT\n"); },
         "the time script ends after its first line"},
        {"count 0", [](const std::string& d) { write(d + "/gurka.tsc", "ZMV TIMESCRIPT\n0\n" + entries(7)); },
         "the count line \"0\" gives no entries"},
        {"count below 0", [](const std::string& d) { write(d + "/gurka.tsc", "ZMV TIMESCRIPT\n-7\n" + entries(7)); },
         "the count line \"-7\" gives no entries"},
        {"garbage", [](const std::string& d) { write(d + "/gurka.tsc", "\x89PNG\r\n\x1a\nrest"); },
         "not a time script"},
        {"cut after 3 of 7", [](const std::string& d) { write(d + "/gurka.tsc", "ZMV TIMESCRIPT\n7\n" + entries(3)); },
         "the file ends after 3 of its 7 entries"},
        {"3 entries for 7 parts",
         [](const std::string& d) { write(d + "/gurka.tsc", "ZMV TIMESCRIPT\n3\n" + entries(3)); },
         "it times 3 of the show's 7 parts"},
        {"a FIFO",
         [](const std::string& d) {
             std::remove((d + "/gurka.tsc").c_str());
             ::mkfifo((d + "/gurka.tsc").c_str(), 0600);
         },
         "it is a FIFO, not a data file"},
        {"a device",
         [](const std::string& d) {
             std::remove((d + "/gurka.tsc").c_str());
             (void)::symlink("/dev/zero", (d + "/gurka.tsc").c_str());
         },
         "it is a character device, not a data file"},
        {"a folder",
         [](const std::string& d) {
             std::remove((d + "/gurka.tsc").c_str());
             ::mkdir((d + "/gurka.tsc").c_str(), 0700);
         },
         "it is a folder, not a data file"},
    };
    for (const auto& c : cases) {
        const std::string dir = damagedTree("tsc", c.damage);
        expectBothRefuse(dir, {"gurka.tsc"}, c.name);
        const std::string err = slurp(dir + ".record.err");
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << "\n" << err;
    }
    if (::geteuid() != 0) {  // root reads anything
        const std::string dir = damagedTree("tsc", [](const std::string& d) { ::chmod((d + "/gurka.tsc").c_str(), 0); });
        expectBothRefuse(dir, {"gurka.tsc"}, "unreadable");
    }
}

// Damage the parts meet while they load: every damaged file is named, once, before the show
// ends, and the readers' own trace lines still come first.
TEST(DamagedData, EveryDamagedFileThePartsLoadIsNamedOnceAndTheShowDoesNotPlay) {
    const std::string dir = damagedTree("parts", [](const std::string& d) {
        write(d + "/part2/part2.snc", "ZMV SYNCSCRPT\n11 0 FLASHWHITE\n");  // the header lost
        std::remove((d + "/part1/flare.pcx").c_str());
        std::system(("head -c 1000 '" VT_DATA_TREE "/part2/boll.lwo' > '" + d + "/part2/boll.lwo'").c_str());
    });
    expectBothRefuse(dir, {"part2/part2.snc", "part1/flare.pcx", "part2/boll.lwo"}, "three files");
    const std::string err = slurp(dir + ".record.err");
    EXPECT_NE(err.find("part2/part2.snc: not a sync script"), std::string::npos) << err;
    // The object is named by each scene that loads it, once.
    const std::string object = "part2/boll.lwo: ";
    EXPECT_EQ(err.find(object), err.rfind(object)) << err;
    const std::string log = slurp(dir + ".log");
    EXPECT_NE(log.find("COULDNT READ LWO FILE..... \n"), std::string::npos);
}

// Inputs the fuzzers found, replayed through the same target functions the fuzzers run
// (fuzz/FuzzTargets.h), so the real readers, builders and fillers meet them again. Each runs
// in a child process: a crash, an abort or a sanitizer report fails that input alone and names
// it. The faults they show are caught by the sanitizer build of the tests (make test), where
// the raster contract checks and UndefinedBehaviorSanitizer are on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace {

struct Finding {
    const char* target;
    const char* file;  // under tests/fixtures/reliability/<target>/
    const char* fault;
};

const Finding kFindings[] = {
    {"lwo", "nan-point.lwo",
     "a point that is not a number reaches the fillers: the near clipper keeps NaN depths"},
    {"lwo", "unused-surface.lwo",
     "a surface that no polygon uses (here the points are cut short) was made and then lost: "
     "the mesh frees only the surfaces its polygons use"},
    {"lwo", "missing-jpeg-texture.lwo",
     "a texture JPEG that is not there throws from the middle of building the mesh: the mesh, "
     "its surface and the texture were left behind"},
    {"lwo", "transparency-map.lwo",
     "a surface with a transparency map: the show never frees that map, so the object target "
     "releases it, as it releases the keys"},
    {"lwo", "unused-surface-transparency.lwo",
     "a surface no polygon uses, with a transparency map: freed with the surface, since a "
     "surface's destructor leaves that map"},
    {"lws", "negative-key-frame.lws",
     "a key at frame -1 (read as 2^32 - 1) overflows the int conversion of the linear segment"},
    {"lws", "object-is-a-folder.lws",
     "an object path naming a folder: its size from seeking is 2^63 - 1 and the reader asks for it"},
    {"lws", "keys-past-capacity.lws",
     "150 keys for a channel of 100: the 50 past it were made and lost on every build, and a "
     "long fuzz run grew past 2 GB"},
};

void PrintTo(const Finding& f, std::ostream* os) { *os << f.target << "/" << f.file; }

std::vector<uint8_t> readFixture(const Finding& f) {
    const std::string path = std::string(VT_FIXTURES) + "/reliability/" + f.target + "/" + f.file;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The scene and object targets look up the files an input names in the current folder; like
// the fuzzers, the replay runs in an empty one.
class FuzzFindings : public testing::TestWithParam<Finding> {
protected:
    void SetUp() override {
        scratch_ = std::filesystem::temp_directory_path() /
                   ("vellatrox-findings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratch_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(scratch_);
    }

private:
    std::filesystem::path scratch_, previous_;
};

TEST_P(FuzzFindings, ReplaysWithoutFault) {
    const Finding& f = GetParam();
    const FuzzTarget* target = findFuzzTarget(f.target);
    ASSERT_NE(target, nullptr) << f.target;
    const std::vector<uint8_t> bytes = readFixture(f);
    ASSERT_FALSE(bytes.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            target->run(bytes.data(), bytes.size());
            std::_Exit(0);
        },
        // A sanitizer check that recovers still prints its report: that is a fault too.
        testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("runtime error:")))
        << f.file << ": " << f.fault;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FuzzFindings, testing::ValuesIn(kFindings),
                         [](const testing::TestParamInfo<Finding>& info) {
                             std::string name = std::string(info.param.target) + "_" + info.param.file;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace

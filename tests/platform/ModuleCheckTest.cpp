// A module cut short still plays (libopenmpt fills the gap with silence); the reader says so
// once, naming the file and what is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "TinyXm.h"
#include "platform/ModuleRenderer.h"
#include "platform/XmCheck.h"

namespace {

// Each cut is described by the part of the module in which the data stops, so the same song is
// tried at three lengths.
TEST(ModuleCheck, AWholeModuleIsCleanAndEveryCutIsNamed) {
    const std::vector<uint8_t> whole = TinyXm().bytes();
    EXPECT_EQ(xmShortfall(whole.data(), whole.size()), "");
    // Cut inside the header, the first pattern, the instrument and its sample data.
    const struct {
        size_t keep;
        // A standard XM header ends at byte 336 (60 + 276), so 62 falls inside it and 340 lies
        // four bytes into pattern 0.
        const char* where;
    } cuts[] = {
        {62, "the header"},
        {340, "pattern 0"},
        {whole.size() - 1, "the samples of instrument 1"},
    };
    for (const auto& c : cuts) {
        const std::string shortfall = xmShortfall(whole.data(), c.keep);
        // rfind from position 0 can match only at the very start, which makes this a starts-with
        // test and leaves the missing byte count open.
        EXPECT_EQ(shortfall.rfind(std::string("the file ends inside ") + c.where + ": ", 0), 0u)
            << c.keep << ": " << shortfall;
    }
    EXPECT_EQ(xmShortfall(whole.data(), whole.size() - 1),
              "the file ends inside the samples of instrument 1: 1 bytes are missing");
    // Bytes that are no module give an empty answer too, so an empty answer does not mean the file
    // can be played.
    const std::string junk = "not a module";
    EXPECT_EQ(xmShortfall(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()), "");
}

TEST(ModuleCheck, ReadingACutModuleReportsItAsDamaged) {
    char dir[] = "/tmp/vt-modulecheck-XXXXXX";
    ASSERT_TRUE(::mkdtemp(dir));
    const std::string path = std::string(dir) + "/cut.xm";
    std::vector<uint8_t> bytes = TinyXm().bytes();
    bytes.resize(bytes.size() - 10);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    std::vector<uint8_t> read;
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(readMusicFile(path.c_str(), read, error)) << error;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ": the file ends inside the samples of instrument 1: 10 bytes are missing\n");
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

}  // namespace

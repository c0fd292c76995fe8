/*
 * Feeds LightWave scene text to LwsLoader, either from a string or from a shared sample file, and
 * checks what the loader then exposes: objects, lights, camera keys and the messages it printed.
 * The string tests build their input from a header plus blocks, then go through loadText, which
 * hands back both output streams of the load. Well-formed input comes first, followed by short
 * lines, a wrong first line, too many blocks, false key counts and random damage. In each of those
 * cases the loader must stop or drop the excess, and what it did read must stay usable.
 */
#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <string>

#include "lightwave/LwsLoader.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

struct Read {
    std::string out, err;
};

// The name passed on is just a label for messages, as no file is opened here. Both captures start
// before the load and end after it, so the two strings hold what this one call printed.
Read loadText(LwsLoader& loader, const std::string& text) {
    CaptureStdout();
    CaptureStderr();
    loader.loadFromText(text.data(), text.size(), "scene.lws");
    // Pushes out what the C library still holds in its buffer, so that the captured text is
    // complete.
    fflush(stdout);
    Read r;
    r.err = GetCapturedStderr();
    r.out = GetCapturedStdout();
    return r;
}

const char* kHeader = "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nPreviewFirstFrame 1\n";

// The count is written as given and not derived from keys, so a caller can promise another number
// of keys than it supplies. Each key in keys must be two lines: nine placement numbers, then the
// frame and spline numbers.
std::string objectBlock(const std::string& name, const std::string& keys, int count) {
    return "LoadObject " + name + "\nShowObject 8 7\nObjectMotion (unnamed)\n  9\n  " +
           std::to_string(count) + "\n" + keys + "EndBehavior 1\n";
}

}  // namespace

TEST(LwsReader, RealSceneGivesObjectsLightAndCameraInFileOrder) {
    VT_NEEDS_SHARED_TESTDATA();
    LwsLoader loader;
    CaptureStdout();
    loader.load(VT_SHARED_TESTDATA "/lightwave/ballcone.lws");
    // Fetching the text also ends the capture, so failures reported further down reach the
    // console.
    EXPECT_EQ(GetCapturedStdout(),
              "reading object data for  greenball.lwo \n"
              "reading object data for  redcone.lwo \n"
              "exiting load function \n");
    EXPECT_EQ(loader.version, 1);
    EXPECT_EQ(loader.firstFrame, 1);
    EXPECT_EQ(loader.lastFrame, 60);
    // The counts are asserted, not just expected, because the indexing below would run past the
    // end if an object were absent.
    ASSERT_EQ(loader.objectCount(), 2);
    EXPECT_EQ(loader.object(0).file, "greenball.lwo");
    EXPECT_EQ(loader.object(0).keyCount(), 1);
    const LwsObject& cone = loader.object(1);
    ASSERT_EQ(cone.keyCount(), 3);
    EXPECT_EQ(cone.keys[1].frame, 30);
    EXPECT_EQ(cone.keys[2].frame, 59);
    EXPECT_FLOAT_EQ(cone.keys[1].positionX, 18.11593f);
    EXPECT_FLOAT_EQ(cone.keys[1].heading, -8.899995f);
    EXPECT_FLOAT_EQ(cone.keys[1].pitch, 78.10001f);
    EXPECT_FLOAT_EQ(cone.keys[1].bank, -52.8f);
    EXPECT_EQ(cone.keys[1].scaleZ, 1.0f);
    ASSERT_EQ(loader.lightCount(), 1);
    EXPECT_EQ(loader.light(0).keyCount(), 1);
    EXPECT_FLOAT_EQ(loader.light(0).keys[0].positionX, -163.7345f);
    EXPECT_EQ(loader.light(0).intensity, 1.0f);
    EXPECT_EQ(loader.light(0).value, 1.0f);  // the shadow-type line after the light type
    ASSERT_EQ(loader.cameraKeyCount(), 3);
    EXPECT_EQ(loader.cameraKeys()[2].frame, 60);
    EXPECT_FLOAT_EQ(loader.cameraKeys()[2].heading, -75.70002f);
}

TEST(LwsReader, LaterSceneLayoutReadsWithoutFault) {
    LwsLoader loader;
    CaptureStdout();
    loader.load(VT_SHARED_TESTDATA "/lightwave/move_x_oldformat_6.lws");
    EXPECT_EQ(GetCapturedStdout(), "exiting load function \n");
    EXPECT_EQ(loader.objectCount(), 0);
}

TEST(LwsReader, KeysByPositionIndentedTruncatedAndShort) {
    LwsLoader loader;
    // The first key reads 1 2 3 as position, 90 45 10 as heading, pitch and bank, and 1 1 2 as
    // scale; its second line gives frame 12.9, cut to 12, then linear 1 and tension 0.5.
    std::string text = std::string(kHeader) +
                       objectBlock("part2/ball.lwo",
                                   "1 2 3 90 45 10 1 1 2\n12.9 1 0.5 0 0\n"
                                   "      4 5\n   -7.99\n",
                                   2) +
                       objectBlock("My Documents/x.lwo", "", 0);
    Read r = loadText(loader, text);
    ASSERT_EQ(loader.objectCount(), 2);
    const LwsObject& ball = loader.object(0);
    ASSERT_EQ(ball.keyCount(), 2);
    EXPECT_EQ(ball.keys[0].heading, 90.0f);
    EXPECT_EQ(ball.keys[0].pitch, 45.0f);
    EXPECT_EQ(ball.keys[0].scaleZ, 2.0f);
    EXPECT_EQ(ball.keys[0].frame, 12);
    EXPECT_EQ(ball.keys[0].linear, 1);
    EXPECT_EQ(ball.keys[0].tension, 0.5f);
    // A short, indented key line: the missing numbers read as 0, frames truncate toward zero.
    EXPECT_EQ(ball.keys[1].positionX, 4.0f);
    EXPECT_EQ(ball.keys[1].positionY, 5.0f);
    EXPECT_EQ(ball.keys[1].positionZ, 0.0f);
    EXPECT_EQ(ball.keys[1].scaleX, 0.0f);
    EXPECT_EQ(ball.keys[1].frame, -7);
    // An object's name ends at the first space, so "My Documents/x.lwo" is kept as "My".
    EXPECT_EQ(loader.object(1).file, "My");
    EXPECT_EQ(loader.cameraKeyCount(), 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(LwsReader, NotASceneReadsNothing) {
    LwsLoader loader;
    // The first line has to be LWSC exactly; with LWSC2 the well-formed object block behind it is
    // not read either.
    Read r = loadText(loader, "LWSC2\n" + objectBlock("a.lwo", "", 0));
    EXPECT_EQ(r.out, "exiting load function \n");
    EXPECT_EQ(loader.objectCount(), 0);
    EXPECT_NE(r.err.find("scene.lws"), std::string::npos);

    LwsLoader missing;
    CaptureStdout();
    CaptureStderr();
    // A file that cannot be opened makes load return false, yet the closing line still goes to
    // stdout.
    EXPECT_FALSE(missing.load("/nonexistent/scene.lws"));
    EXPECT_NE(GetCapturedStderr().find("/nonexistent/scene.lws"), std::string::npos);
    EXPECT_EQ(GetCapturedStdout(), "exiting load function \n");
}

TEST(LwsReader, BlocksBeyondTheCapacityAreIgnoredWithAMessage) {
    std::string text = kHeader;
    // Six objects meet room for four: o0 to o3 are kept, and o4 and o5 are each named in a
    // message.
    for (int i = 0; i < 6; ++i) text += objectBlock("o" + std::to_string(i) + ".lwo", "", 0);
    for (int i = 0; i < 5; ++i)
        text +=
            "AddLight\nLightName L\nShowLight 1 7\nLightMotion x\n 9\n 0\nEndBehavior 1\n"
            "LightColor 255 255 255\nLgtIntensity 0.5\nLightType 0\nShadowType 1\n";
    LwsLoader loader;
    Read r = loadText(loader, text);
    EXPECT_EQ(loader.objectCount(), 4);
    EXPECT_EQ(loader.object(3).file, "o3.lwo");
    EXPECT_EQ(loader.lightCount(), 4);
    EXPECT_EQ(loader.light(3).intensity, 0.5f);
    EXPECT_NE(r.err.find("o4.lwo is ignored"), std::string::npos);
    EXPECT_NE(r.err.find("o5.lwo is ignored"), std::string::npos);
    EXPECT_NE(r.err.find("more than 4 lights"), std::string::npos);
}

TEST(LwsReader, AKeyCountBeyondTheFileStopsAtItsEnd) {
    LwsLoader loader;
    Read r = loadText(loader,
                      std::string(kHeader) + "ShowCamera 1 7\nCameraMotion x\n 9\n 2000000000\n1 2 3\n0 0\n");
    // Two billion keys are promised but the text holds the two lines of one, so exactly one key is
    // stored.
    ASSERT_EQ(loader.cameraKeyCount(), 1);
    EXPECT_EQ(loader.cameraKeys()[0].positionZ, 3.0f);
    EXPECT_NE(r.err.find("promises 2000000000 keys"), std::string::npos);
}

// Truncations and flipped bytes of a real scene read without a fault and within the capacity.
TEST(LwsReader, DamagedRealSceneReadsWithinBounds) {
    VT_NEEDS_SHARED_TESTDATA();
    std::string original;
    std::FILE* f = std::fopen(VT_SHARED_TESTDATA "/lightwave/ballcone.lws", "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = std::fgetc(f)) != EOF;) original.push_back(char(c));
    std::fclose(f);
    uint32_t seed = 777;
    // A fixed seed makes the same damage on each run, so a failing round can be repeated. The
    // shift drops the low bits, which repeat after short cycles in this kind of generator.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    const char noise[] = "0123456789 .-\n\rLoadObject";
    for (int round = 0; round < 300; ++round) {
        std::string text = original;
        // Odd rounds cut the text and round % 9 sets the number of overwritten bytes: round 9 only
        // cuts, round 10 only overwrites one byte, and round 0 reads the scene intact.
        if (round % 2) text.resize(next() % text.size());
        // A cut can leave nothing, and the modulo by the size would then divide by zero.
        for (int flips = round % 9; flips > 0 && !text.empty(); --flips)
            text[next() % text.size()] = noise[next() % (sizeof noise - 1)];
        LwsLoader loader;
        loadText(loader, text);
        EXPECT_LE(loader.objectCount(), 4);
        EXPECT_LE(loader.lightCount(), 4);
        // A key takes two lines of text, so half the number of bytes is a ceiling that holds
        // whatever count the damaged text promises.
        for (int i = 0; i < loader.objectCount(); ++i)
            EXPECT_LE(size_t(loader.object(i).keyCount()), text.size() / 2);
    }
}

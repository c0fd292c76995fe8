/*
 * Drives four transitions over an 8 x 4 frame with two flat-coloured parts and checks the blended
 * colour, the draws the parts recorded and the trace printed on destruction. A test calls init()
 * with a start and an end time, then render() with times of its own choosing, and render() leaves
 * the mix in frame. Expected colours come from crossFadeReference(), so what is pinned here is the
 * blend factor for a given time and which colour it weighs, not the pixel arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "FakeParts.h"
#include "TestPictures.h"
#include "runtime/CrossFade.h"
#include "runtime/FadeToBlack.h"
#include "runtime/IntroFade.h"
#include "runtime/PictureTransition.h"
#include "core/PixelOps.h"

namespace {

constexpr uint32_t kFromColour = 0x80FF4010;
constexpr uint32_t kToColour = 0x2040C0FF;
constexpr uint32_t kPicture = 0x00336699;  // as the PCX loader packs it: top byte 0

// Every pixel of target equals value.
::testing::AssertionResult allPixels(const Bitmap& target, uint32_t value) {
    // The index goes into the message before std::hex, so it prints in decimal and both colours in
    // hexadecimal.
    for (int i = 0; i < target.width * target.height; ++i)
        if (target.pixels[i] != value)
            return ::testing::AssertionFailure()
                   << "pixel " << i << " is " << std::hex << target.pixels[i] << ", expected " << value;
    return ::testing::AssertionSuccess();
}

// f is the weight of a, the first colour. A fade to black therefore passes black first, while the
// intro passes black second.
uint32_t blend(uint32_t a, uint32_t b, int f) { return pixelops::crossFadeReference(a, b, f); }

// GoogleTest builds a new fixture for each test, so the frame and the parts' render records start
// fresh.
struct Fixture : ::testing::Test {
    Bitmap frame{8, 4};
    PaintPart from{"from", kFromColour};
    PaintPart to{"to", kToColour};
};

using FadeTest = Fixture;

TEST_F(FadeTest, FadeToBlackDarkensTheOutgoingPartOnly) {
    FadeToBlack fade;
    fade.init(10.0f, 13.0f, &from, &to, &frame);
    struct Case {
        float t;
        int f;
    };
    // f = (t - 10) * 254 / 3, cut to an integer: 11.5 gives 1.5 * 254 / 3 = 127. The last float
    // before 13 falls just short of 254 and gives 253, which rounding would have hidden.
    for (Case c :
         {Case{10.0f, 0}, Case{11.5f, 127}, Case{std::nextafter(13.0f, 0.0f), 253}, Case{13.0f, 254}}) {
        fade.render(&from, &to, c.t, &frame);
        EXPECT_TRUE(allPixels(frame, blend(0, kFromColour, c.f))) << "t " << c.t;
        // The part drew into the fade's own buffer, for the same time, never into the frame.
        EXPECT_EQ(from.renders.back().t, c.t);
        EXPECT_NE(from.renders.back().target, &frame);
    }
    // The incoming part is passed to both init() and render(), yet this fade must not draw it.
    EXPECT_TRUE(to.renders.empty());
}

TEST_F(FadeTest, IntroRisesOutOfBlack) {
    IntroFade intro;
    intro.init(0.0f, 3.0f, &from, &from, &frame);
    // The same ramp over 3 s. At t = 4 it gives 4 * 254 / 3 = 338, more than a byte holds, so the
    // expected colour uses 255: a late frame stays at the top of the fade instead of wrapping
    // round to a dark one.
    for (auto [t, f] : {std::pair{0.0f, 0}, {1.5f, 127}, {3.0f, 254}, {4.0f, 338}}) {
        intro.render(&from, &from, t, &frame);
        EXPECT_TRUE(allPixels(frame, blend(kFromColour, 0, std::min(f, 255)))) << "t " << t;
    }
}

TEST_F(FadeTest, CrossFadeDrawsTheIncomingPartOnceAtInitThenBothEveryFrame) {
    CrossFade fade;
    fade.init(10.0f, 14.0f, &from, &to, &frame);
    // The single draw inside init() is made for the fade's end time, 14, not its start. The count
    // is asserted because the next line indexes the record.
    ASSERT_EQ(to.renders.size(), 1u);
    EXPECT_EQ(to.renders[0].t, 14.0f);
    EXPECT_TRUE(from.renders.empty());

    fade.render(&from, &to, 12.0f, &frame);  // f = 2 * 254 / 4 = 127
    EXPECT_TRUE(allPixels(frame, blend(kToColour, kFromColour, 127)));
    EXPECT_EQ(from.renders.back().t, 12.0f);
    EXPECT_EQ(to.renders.back().t, 12.0f);
}

// A part that builds on its own earlier frames (a feedback blur) reads its bitmap before it
// draws: whatever bitmap a fade hands it first must be black, not what the memory held.
struct FeedbackPart : DemoPart {
    std::vector<bool> foundBlack;  // per render: every pixel of the target was 0
    void init(Bitmap*) override {}
    void onAction(int) override {}
    void render(Bitmap* target, float) override {
        const size_t n = size_t(target->width) * size_t(target->height);
        foundBlack.push_back(std::all_of(target->pixels, target->pixels + n, [](uint32_t p) { return p == 0; }));
        // White is left behind so that a second render into the same bitmap, if nothing cleared
        // it, is recorded as not black.
        std::fill_n(target->pixels, n, 0xFFFFFFFFu);
    }
};

TEST_F(FadeTest, ThePartsFirstFrameInAFadeFindsItsBitmapBlack) {
    // Memory handed out dirty: a freed block the fades' bitmaps may reuse.
    delete[] new (std::nothrow) uint32_t[8 * 4]{0xDEADBEEF, 0xDEADBEEF};
    FeedbackPart out, in;
    CrossFade cross;
    cross.init(10.0f, 14.0f, &out, &in, &frame);  // draws `in` once
    cross.render(&out, &in, 11.0f, &frame);
    FadeToBlack black;
    FeedbackPart alone;
    black.init(10.0f, 13.0f, &alone, &in, &frame);
    black.render(&alone, &in, 11.0f, &frame);
    IntroFade intro;
    FeedbackPart first;
    intro.init(0.0f, 3.0f, &first, &first, &frame);
    intro.render(&first, &first, 1.0f, &frame);
    for (const FeedbackPart* p : {&out, &alone, &first}) EXPECT_TRUE(p->foundBlack.front());
    // The two draws are those of cross.init() and cross.render(). The fade to black was handed the
    // same part afterwards and must not have added a third.
    ASSERT_EQ(in.foundBlack.size(), 2u);
    EXPECT_TRUE(in.foundBlack[0]) << "the incoming part's first frame, at init";
    EXPECT_FALSE(in.foundBlack[1]) << "its next frame builds on the last";
}

TEST_F(FadeTest, ZeroLengthFadesStayDefined) {
    // start == end: the ramp divides by zero; the factor must still be a clamped number.
    FadeToBlack fade;
    // Converting NaN or infinity to an integer is undefined in C++, so the clamp has to come
    // before the conversion. NaN must end as 0 and infinity as 255.
    fade.init(5.0f, 5.0f, &from, &to, &frame);
    fade.render(&from, &to, 5.0f, &frame);  // 0/0
    EXPECT_TRUE(allPixels(frame, blend(0, kFromColour, 0)));
    fade.render(&from, &to, 6.0f, &frame);  // +inf
    EXPECT_TRUE(allPixels(frame, blend(0, kFromColour, 255)));
}

TEST_F(FadeTest, DestructorsReleaseTheirBuffersThenTrace) {
    auto* fade = new FadeToBlack;
    fade->init(0.0f, 1.0f, &from, &to, &frame);
    // Capturing starts after init(), so only the destructor's output is compared. Members are
    // destroyed after a destructor's body, so a line printed in the body comes last only if the
    // body itself releases the buffers first.
    testing::internal::CaptureStdout();
    delete fade;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "deallocated internal Bitmap buffer \n"
              "deallocated internal Bitmap buffer \n"
              "deallocated fadeout \n");
}

struct PictureTest : Fixture {
    // Written while the fixture is built, before the test body runs, and the same size as the
    // frame.
    std::string picture = writeTestPcx("picture.pcx", 8, 4, [](int, int) { return kPicture; });
};

TEST_F(PictureTest, BlendsIntoThePictureHoldsItAndBlendsOut) {
    PictureTransition pictrans(picture.c_str(), 8, 4);
    testing::internal::CaptureStdout();
    pictrans.init(20.0f, 27.0f, &from, &to, &frame);
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("trying to load " + picture + " with loader number 0. \n"), std::string::npos)
        << trace;

    // The 7 s split at their quarters: 20 + 7 / 4 = 21.75 and 20 + 3 * 7 / 4 = 25.25. Both are
    // exact floats, and each boundary still belongs to the phase before it; the next float up is
    // the first of the new phase.
    const float justAfterQuarter = std::nextafter(21.75f, 30.0f);
    const float justAfterThreeQuarters = std::nextafter(25.25f, 30.0f);
    struct Case {
        float t;
        uint32_t expected;
        // These are running totals over the loop, so the cases have to stay in time order.
        size_t fromRenders, toRenders;  // how many times each part has drawn by then
    };
    // The two blends do not mirror each other: the way in reaches 255 at 21.75, while the way out
    // begins at 252 just after 25.25 and falls to 0 at 27.
    for (Case c :
         {Case{20.0f, blend(kPicture, kFromColour, 0), 1, 0},
          Case{21.75f, blend(kPicture, kFromColour, 255), 2, 0},
          Case{justAfterQuarter, kPicture, 2, 0},  // the picture alone, no part drawn
          Case{25.25f, kPicture, 2, 0}, Case{justAfterThreeQuarters, blend(kPicture, kToColour, 252), 2, 1},
          Case{27.0f, blend(kPicture, kToColour, 0), 2, 2}}) {
        pictrans.render(&from, &to, c.t, &frame);
        EXPECT_TRUE(allPixels(frame, c.expected)) << "t " << c.t;
        EXPECT_EQ(from.renders.size(), c.fromRenders) << "t " << c.t;
        EXPECT_EQ(to.renders.size(), c.toRenders) << "t " << c.t;
    }
    EXPECT_NE(to.renders.back().target, &frame);
}

TEST_F(PictureTest, ZeroLengthDrawsTheOutgoingPartAndAMissingPictureIsBlack) {
    PictureTransition missing("no/such/picture.pcx", 8, 4);
    testing::internal::CaptureStdout();
    missing.init(5.0f, 5.0f, &from, &to, &frame);
    testing::internal::GetCapturedStdout();

    missing.render(&from, &to, 5.0f, &frame);  // p = 0, f = 0: the outgoing part
    EXPECT_TRUE(allPixels(frame, blend(0, kFromColour, 0)));

    // The same object is initialised again, now with a real length. Time 7 is halfway from 5 to 9,
    // where no part is mixed in.
    missing.init(5.0f, 9.0f, &from, &to, &frame);
    missing.render(&from, &to, 7.0f, &frame);  // middle half: the picture, here black
    EXPECT_TRUE(allPixels(frame, 0));
}

TEST_F(PictureTest, DestructorTracesAfterItsBuffers) {
    auto* pictrans = new PictureTransition(picture.c_str(), 8, 4);
    testing::internal::CaptureStdout();
    pictrans->init(0.0f, 1.0f, &from, &to, &frame);
    // GoogleTest allows one stdout capture at a time, so the first is ended, and the trace of
    // init() dropped, before the second one starts for the destructor.
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    delete pictrans;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "deallocated internal Bitmap buffer \n"
              "deallocated internal Bitmap buffer \n"
              "deallocated pictrans \n");
}

}  // namespace

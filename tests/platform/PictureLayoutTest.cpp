#include <gtest/gtest.h>

#include "platform/PictureLayout.h"

namespace {

using ptc::LayoutRequest;
using ptc::PictureLayout;

// The show's display: a 512 x 384 surface with the 512 x 256 frame in its middle rows; the
// viewer keeps 16 rows of each bar for its lines (288 rows), the show's own driver all 384.
LayoutRequest show(int keep, bool fit = false, int scale = 0) {
    LayoutRequest r;
    r.displayW = 512;
    r.displayH = 384;
    r.keepRows = keep;
    r.fit = fit;
    r.scale = scale;
    return r;
}

TEST(PictureLayout, PlacesTheFrameOnEachScreen) {
    const struct Case {
        const char* what;
        LayoutRequest request;
        int outputW, outputH;
        PictureLayout want;  // scale, smooth, firstRow, rows, x, y, w, h
    } cases[] = {
        // 16:9: the whole display fits twice only; the frame with its text rows three times,
        // with 12 rows of each bar cut.
        {"1080p, whole display", show(0), 1920, 1080, {2, false, 0, 384, 448, 156, 1024, 768}},
        {"1080p, frame kept", show(288), 1920, 1080, {3, false, 12, 360, 192, 0, 1536, 1080}},
        {"1080p, full screen at 2", show(288, false, 2), 1920, 1080, {2, false, 0, 384, 448, 156, 1024, 768}},
        {"1080p, full screen at 5", show(288, false, 5), 1920, 1080, {3, false, 12, 360, 192, 0, 1536, 1080}},
        // Fit: three whole times, then smoothly to the screen's width, which comes first.
        {"1080p, fit", show(288, true), 1920, 1080, {3, true, 48, 288, 0, 0, 1920, 1080}},
        // 5:4 and 4:3 keep the whole display, as before.
        {"1280 x 1024", show(288), 1280, 1024, {2, false, 0, 384, 128, 128, 1024, 768}},
        {"1024 x 768", show(288), 1024, 768, {2, false, 0, 384, 0, 0, 1024, 768}},
        {"4K", show(288), 3840, 2160, {7, false, 38, 308, 128, 2, 3584, 2156}},
        // A window of exactly the fit's whole size needs no smoothing.
        {"fit, whole size", show(288, true), 1024, 576, {2, false, 48, 288, 0, 0, 1024, 576}},
        // Narrower than the frame: smoothly down, the whole display where the height allows.
        {"small window", show(288), 400, 300, {1, true, 0, 384, 0, 0, 400, 300}},
        {"empty", show(288), 0, 0, {0, false, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PictureLayout got = ptc::planLayout(c.request, c.outputW, c.outputH);
        EXPECT_EQ(got, c.want) << c.what << ": scale " << got.scale << " smooth " << got.smooth << " rows "
                               << got.firstRow << "+" << got.rows << " at " << got.x << "," << got.y << " "
                               << got.w << "x" << got.h;
        if (got.scale == 0) continue;
        // Whatever the screen, the kept rows are on it and nothing leaves the output.
        EXPECT_GE(got.rows, c.request.keepRows ? c.request.keepRows : 384) << c.what;
        EXPECT_LE(got.x + got.w, c.outputW) << c.what;
        EXPECT_LE(got.y + got.h, c.outputH) << c.what;
    }
}

TEST(PictureLayout, AWindowTakesTheScaleAskedForOrTheLargestThatFits) {
    const struct Case {
        const char* what;
        LayoutRequest request;
        int usableW, usableH;
        int windowW, windowH, taken;
    } cases[] = {
        {"scale 2", show(288, false, 2), 1920, 1050, 1024, 768, 2},
        // Three times the frame and its text fits a 1080-line desktop: the bars are cut to it.
        {"scale 3", show(288, false, 3), 1920, 1050, 1536, 1050, 3},
        {"scale 4 does not fit", show(288, false, 4), 1920, 1050, 1536, 1050, 3},
        {"largest", show(288), 1920, 1050, 1536, 1050, 3},
        {"largest, whole display", show(0), 1920, 1050, 1024, 768, 2},
        {"desktop unknown", show(288, false, 4), 0, 0, 2048, 1536, 4},
        {"desktop unknown, largest", show(288), 0, 0, 512, 384, 1},
        {"fit", show(288, true), 1920, 1050, 1866, 1050, 3},
        {"smaller than the frame", show(288, false, 2), 400, 300, 512, 300, 1},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0, taken = 0;
        ptc::planWindow(c.request, c.usableW, c.usableH, w, h, taken);
        EXPECT_EQ(w, c.windowW) << c.what;
        EXPECT_EQ(h, c.windowH) << c.what;
        EXPECT_EQ(taken, c.taken) << c.what;
    }
}

}  // namespace

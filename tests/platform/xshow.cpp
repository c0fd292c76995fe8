// A small show for the full-screen tests under a private X server, and their screenshot check:
//   vt_test_xshow play                       plays one pattern part with a test module,
//                                            writing its files in the current directory
//   vt_test_xshow check pattern <shot.ppm>   the screen shows that pattern: every pixel
//   vt_test_xshow check letterbox <shot.ppm> [KEPT [SCALE]]
//                                            any show: black around the frame, a lit frame;
//                                            KEPT display rows must fit (default all 384),
//                                            SCALE: whole times (default the largest), or
//                                            "fit" for the largest size at all
//   vt_test_xshow check notice <shot.ppm> KEPT  as letterbox, with text in the 16 rows
//                                            above the frame
//   vt_test_xshow cursor                     exits 0 when the X cursor shown is blank
// The pattern gives every frame pixel its own colour, so the check can tell where each screen
// pixel came from: whole-pixel scaling, centring, and black everywhere the frame is not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <cmath>

#include "TinyXm.h"
#include "platform/DisplayDriver.h"
#include "platform/PtcError.h"
#include "platform/SdlMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/DemoRunner.h"
#include "core/FatalError.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

constexpr int kFrameW = 512, kFrameH = 256;
constexpr int kDisplayW = 512, kDisplayH = 384;
constexpr int kFrameTop = 64;  // first display row of the frame

uint32_t patternAt(int x, int y) {
    uint32_t red = uint32_t(x >> 1), green = uint32_t(y);
    uint32_t blue = ((x >> 3) + (y >> 3)) & 1 ? 0xFF : 0x40;
    return red << 16 | green << 8 | blue;  // top byte 0, as most of the show's pixels
}

class PatternPart : public DemoPart {
public:
    void init(Bitmap*) override {}
    void render(Bitmap* target, float) override {
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x) target->pixels[y * kFrameW + x] = patternAt(x, y);
    }
    void onAction(int) override {}
};

int play() {
    std::system("mkdir -p music");
    TinyXm song;
    song.orders = 4;
    song.rows = 64;
    if (!song.write("music/song.xm")) return 2;
    std::ofstream("gurka.tsc") << "ZMV TIMESCRIPT\n1\n0\n120\n";

    try {
        Demo demo(kFrameW, kFrameH, 32, 0);
        PatternPart part;
        demo.addPart(&part);
        DisplayDriver display;
        SdlMusicPlayer music;
        DemoRunner runner(&display, &music);
        runner.run(&demo, "gurka.tsc", "music/song.xm");
        music.release();
    } catch (ptc::DynamicError& e) {
        e.report();
        return 1;
    } catch (FatalError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// Reads a binary PPM (P6, maxval 255) into rgb; false when it is not one.
bool readPpm(const char* path, int& w, int& h, std::vector<uint8_t>& rgb) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int maxval = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) == 3 && maxval == 255 && w > 0 && h > 0 &&
              w <= 16384 && h <= 16384 && std::fgetc(f) != EOF;
    if (ok) {
        rgb.resize(size_t(w) * size_t(h) * 3);
        ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    }
    std::fclose(f);
    return ok;
}

struct Expected {
    bool pattern = false;
    int kept = kDisplayH;
    int scale = 0;     // 0: the largest whole scale; -1: fit
    bool notice = false;
};

int check(const Expected& e, const char* path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (!readPpm(path, w, h, rgb)) {
        std::fprintf(stderr, "%s: not a binary PPM screenshot\n", path);
        return 1;
    }
    // The frame and its kept rows fill as much of the screen as the scale allows, centred.
    double fitScale = std::min(double(w) / kDisplayW, double(h) / e.kept);
    int whole = std::min(w / kDisplayW, h / e.kept);
    double scale = e.scale < 0 ? fitScale : e.scale > 0 ? std::min(e.scale, whole) : whole;
    if (scale < 1) {
        std::fprintf(stderr, "screen %d x %d is smaller than the display\n", w, h);
        return 1;
    }
    int frameW = int(std::lround(kFrameW * scale)), frameH = int(std::lround(kFrameH * scale));
    int left = (w - frameW) / 2, top = (h - frameH) / 2;
    int right = left + frameW, bottom = top + frameH;
    // Smooth edges blend with the black around them: a pixel's margin is left out there.
    int margin = e.scale < 0 ? 2 : 0;
    int noticeTop = top - int(16 * scale);

    long wrong = 0, lit = 0, noticeLit = 0;
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            const uint8_t* p = &rgb[(size_t(sy) * w + sx) * 3];
            uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            bool inFrame = sx >= left && sx < right && sy >= top && sy < bottom;
            bool nearEdge = sx >= left - margin && sx < right + margin && sy >= top - margin &&
                            sy < bottom + margin && !inFrame;
            if (e.notice && sy >= noticeTop && sy < top && !inFrame) {
                noticeLit += got != 0;
                continue;
            }
            if (nearEdge) continue;
            if (inFrame && !e.pattern) {
                lit += got != 0;
                continue;
            }
            int is = int(scale);
            uint32_t want = inFrame ? patternAt((sx - left) / is, (sy - top) / is) : 0;
            if (got != want && wrong++ < 5)
                std::fprintf(stderr, "screen (%d, %d): 0x%06X, expected 0x%06X (%s)\n", sx, sy, got, want,
                             inFrame ? "frame" : "black border");
        }
    }
    long framePixels = long(frameW) * frameH;
    // A show's frame is mostly lit; a black or half-drawn frame means nothing reached the screen.
    if (!e.pattern && lit < framePixels / 4) {
        std::fprintf(stderr, "only %ld of %ld frame pixels lit\n", lit, framePixels);
        ++wrong;
    }
    if (e.notice && noticeLit < 50) {
        std::fprintf(stderr, "no text above the frame (%ld pixels lit)\n", noticeLit);
        ++wrong;
    }
    if (wrong) {
        std::fprintf(stderr, "%ld of %d x %d screen pixels wrong (frame expected at %d,%d, %d x %d)\n", wrong, w,
                     h, left, top, frameW, frameH);
        return 1;
    }
    std::printf("screenshot %d x %d: frame at (%d, %d), %d x %d, borders black\n", w, h, left, top, frameW,
                frameH);
    return 0;
}

// The cursor X shows where the pointer is: blank when every pixel is transparent.
int cursor() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(x);
    long visible = 0;
    if (image) {
        for (int i = 0; i < image->width * image->height; ++i) visible += (image->pixels[i] >> 24) != 0;
        std::printf("cursor %d x %d, %ld visible pixels\n", image->width, image->height, visible);
        XFree(image);
    }
    XCloseDisplay(x);
    return image && visible == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "check") == 0) {
        Expected e;
        e.pattern = std::strcmp(argv[2], "pattern") == 0;
        e.notice = std::strcmp(argv[2], "notice") == 0;
        if (argc >= 5) e.kept = std::atoi(argv[4]);
        if (argc >= 6) e.scale = std::strcmp(argv[5], "fit") == 0 ? -1 : std::atoi(argv[5]);
        bool known = e.pattern || e.notice || std::strcmp(argv[2], "letterbox") == 0;
        if (known && e.kept > 0 && e.kept <= kDisplayH) return check(e, argv[3]);
    }
    if (argc == 2 && std::strcmp(argv[1], "play") == 0) return play();
    if (argc == 2 && std::strcmp(argv[1], "cursor") == 0) return cursor();
    std::fprintf(stderr,
                 "usage: %s play | cursor | check pattern|letterbox|notice <screenshot.ppm> [KEPT [SCALE|fit]]\n",
                 argv[0]);
    return 2;
}

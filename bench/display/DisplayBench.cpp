// vellatrox-bench-display [fit|N] [window] [FRAMES]: what putting frames on the screen costs.
// Opens the display as the viewer does (512 x 384 with the 512 x 256 frame and the viewer's
// text rows kept, full screen unless "window"), fills the frame with a moving pattern (a few
// tenths of a millisecond) and shows FRAMES frames (default 600) paced as the viewer paces
// them, then prints the frames per second and the processor time of the whole process, every
// thread of the display library included, as a share of one core.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/DisplayDriver.h"
#include "platform/PtcError.h"

namespace {

double seconds(clockid_t clock) {
    timespec ts;
    ::clock_gettime(clock, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double processorSeconds() {
    rusage r;
    ::getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    bool fit = false, window = false;
    int scale = 0, frames = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "fit") == 0) fit = true;
        else if (std::strcmp(argv[i], "window") == 0) window = true;
        else if (std::atoi(argv[i]) > 0 && std::atoi(argv[i]) <= 16) scale = std::atoi(argv[i]);
        else if (std::atoi(argv[i]) > 16) frames = std::atoi(argv[i]);
        else {
            std::fprintf(stderr, "usage: %s [fit|SCALE] [window] [FRAMES > 16]\n", argv[0]);
            return 2;
        }
    }
    try {
        DisplayDriver display;
        ptc::Console& console = display.console();
        console.setFit(fit);
        console.setWindowScale(scale);
        console.setKeepRows(256 + 2 * 16);
        display.open(512, 384, window ? 1 : 0, 32);
        Bitmap* surface = display.frameBitmap();
        // Let the window manager settle the window's size before timing.
        for (int i = 0; i < 30; ++i) display.show();

        double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = processorSeconds();
        for (int n = 0; n < frames; ++n) {
            for (int y = 64; y < 320; ++y) {
                uint32_t* row = surface->pixels + size_t(y) * 512;
                for (int x = 0; x < 512; ++x) row[x] = uint32_t((x + n) ^ y) * 0x00010307u & 0x00FFFFFFu;
            }
            display.show();
            display.keyPressed();  // the viewer looks for keys every frame
        }
        double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = processorSeconds() - cpu0;
        const ptc::PictureLayout& l = console.pictureLayout();
        int w = 0, h = 0;
        console.windowSize(w, h);
        std::printf("%-6s %-10s output %4d x %4d  picture %4d x %4d (whole x%d%s, rows %d-%d)  %5.1f fps  "
                    "%5.1f %% of a core  %s\n",
                    fit ? "fit" : scale ? "scale" : "sharp", window ? "window" : "fullscreen", w, h, l.w, l.h,
                    l.scale, l.smooth ? " then smooth" : "", l.firstRow, l.firstRow + l.rows - 1,
                    frames / wall, 100.0 * cpu / wall,
                    console.vsyncActive() ? "vsync" : "limiter");
        display.close();
    } catch (ptc::DynamicError& e) {
        e.report();
        return 1;
    }
    return 0;
}

// vellatrox-frame-hashes DATA_DIR [FPS [sse2|avx2]]: the whole show as the program plays it (intro, parts,
// transitions, sync events from the device-less music), on a stepped clock, one line per frame
// shown: its number and a 64-bit hash of the whole display surface.
//
// Two builds render the same pictures exactly when their outputs are the same file, so any
// change to the frame path (compiler flags, a faster blend, a filler rewritten) is checked
// against every frame of the show with `cmp` or `diff`. The third argument makes the row
// operations take that path (core/PixelOps.h), so the paths can be compared frame by frame.
//
// The parts' trace lines go to /dev/null; the hashes go to the original standard output.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CaptureMusic.h"
#include "app/Show.h"
#include "core/FatalError.h"
#include "core/PixelOps.h"
#include "platform/HeadlessDisplay.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

namespace {

// 64-bit FNV-1a over the words, then the width and height: every bit of every pixel counts.
uint64_t hashFrame(const Bitmap& b) {
    uint64_t h = 0xcbf29ce484222325ull;
    const size_t n = size_t(b.width) * size_t(b.height);
    for (size_t i = 0; i < n; ++i) {
        h ^= b.pixels[i];
        h *= 0x100000001b3ull;
    }
    h ^= uint64_t(uint32_t(b.width)) << 32 | uint32_t(b.height);
    h *= 0x100000001b3ull;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    const double fps = argc >= 3 ? std::atof(argv[2]) : 60.0;
    bool pathKnown = true;
    if (argc == 4) {
        if (std::strcmp(argv[3], "sse2") == 0) pathKnown = pixelops::useRowPath(pixelops::RowPath::Sse2);
        else if (std::strcmp(argv[3], "avx2") == 0) pathKnown = pixelops::useRowPath(pixelops::RowPath::Avx2);
        else pathKnown = false;
    }
    if (argc < 2 || argc > 4 || !(fps > 0.0 && fps <= 1000.0) || !pathKnown) {
        std::fprintf(stderr,
                     "usage: vellatrox-frame-hashes DATA_DIR [FPS [sse2|avx2]]\n"
                     "  DATA_DIR  a tree made by vellatrox-assets\n"
                     "  FPS       frames per second of the stepped clock (default 60)\n"
                     "  sse2|avx2 the path of the row operations (default: the widest this CPU has)\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "vellatrox-frame-hashes: cannot enter the data tree %s: %s\n", argv[1],
                     std::strerror(errno));
        return 1;
    }
    std::fflush(stdout);
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    try {
        Demo* demo = buildShow();  // lives until the process ends
        FrameClock clock(fps);
        CaptureMusic music;
        HeadlessDisplay display;
        display.pace(&clock, &music);
        display.onFrame([out](int64_t n, const Bitmap& surface, const std::vector<int16_t>&) {
            std::fprintf(out, "%lld %016llx\n", static_cast<long long>(n),
                         static_cast<unsigned long long>(hashFrame(surface)));
        });
        // The natural end waits for a key: the show has stopped its music by then.
        display.pressKeyWhen([&music] { return music.stopped(); });
        demo->useClock(&clock);
        DemoRunner runner(&display, &music);
        runner.consoleInput = -1;
        runner.run(demo, kTimeScriptPath, kMusicPath);
    } catch (const FatalError& e) {
        std::fprintf(stderr, "vellatrox-frame-hashes: %s\n", e.what());
        return 1;
    }
    std::fclose(out);
    return 0;
}

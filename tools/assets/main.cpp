// vellatrox-assets OUTDIR [--sheet FILE.png]
// Writes the show's whole data tree of pictures, objects and scenes (and, when the soundtrack
// generator is built in, the music and the timing scripts) under OUTDIR; the same bytes on
// every run. --sheet also writes a contact sheet of everything it drew.
#include <cstdio>
#include <exception>
#include <string>

#include "assets/ContactSheet.h"
#include "assets/DataTree.h"

#ifdef VT_HAVE_SOUNDTRACK
#include "assets/music/Soundtrack.h"
#endif

int main(int argc, char** argv)
{
    std::string outDir, sheet;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sheet" && i + 1 < argc) sheet = argv[++i];
        else if (outDir.empty() && arg.rfind("--", 0) != 0) outDir = arg;
        else {
            std::fprintf(stderr, "usage: vellatrox-assets OUTDIR [--sheet FILE.png]\n");
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: vellatrox-assets OUTDIR [--sheet FILE.png]\n");
        return 2;
    }
    try {
        const assets::DataTree tree = assets::buildDataTree();
        assets::writeDataTree(tree, outDir);
        if (!sheet.empty()) assets::writeContactSheet(tree, sheet);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vellatrox-assets: %s\n", e.what());
        return 1;
    }
#ifdef VT_HAVE_SOUNDTRACK
    if (!writeSoundtrack(outDir)) return 1;
#endif
    return 0;
}

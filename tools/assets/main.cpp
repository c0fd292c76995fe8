// vellatrox-assets [--sheet FILE.png] [--icon FILE.png] OUTDIR
// Writes the show's whole data tree of pictures, objects and scenes (and, when the soundtrack
// generator is built in, the music and the timing scripts) under OUTDIR; the same bytes on
// every run. --sheet also writes a contact sheet of everything it drew, --icon the program's
// icon for desktop menus.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "CommandLine.h"
#include "assets/ContactSheet.h"
#include "assets/DataTree.h"
#include "assets/Icon.h"

#ifdef VT_HAVE_SOUNDTRACK
#include "assets/music/Soundtrack.h"
#endif

namespace {

const char* const kProgram = "vellatrox-assets";

const char* const kUsage =
    "usage: vellatrox-assets [--sheet FILE.png] [--icon FILE.png] OUTDIR\n"
    "Writes the show's data tree (pictures, objects, scenes, music, scripts) under OUTDIR,\n"
    "the same bytes on every run.\n"
    "  --sheet FILE.png  also a contact sheet of every picture it drew\n"
    "  --icon FILE.png   also the program's icon for desktop menus (128 x 128)\n"
    "  -h, --help        this text\n"
    "  --version         the version\n";

enum { kSheet = 256, kIcon, kVersion };

}  // namespace

int main(int argc, char** argv) {
    static const struct option kOptions[] = {
        {"sheet", required_argument, nullptr, kSheet},
        {"icon", required_argument, nullptr, kIcon},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    std::string sheet, icon;
    cli::resetOptions();
    for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
        switch (c) {
            case kSheet: sheet = optarg; break;
            case kIcon: icon = optarg; break;
            case 'h': return cli::help(kUsage);
            case kVersion: return cli::version(kProgram);
            default: return cli::usageError(kProgram, cli::optionError(c, argv, kOptions), kUsage);
        }
    }
    if (optind == argc) return cli::usageError(kProgram, "no output folder given", kUsage);
    if (argc - optind > 1)
        return cli::usageError(
            kProgram, std::string("one output folder, not also \"") + argv[optind + 1] + "\"", kUsage);
    const std::string outDir = argv[optind];
    // A folder that cannot be made is reported before a second is spent drawing.
    std::error_code made;
    std::filesystem::create_directories(outDir, made);
    if (made) return cli::failure(kProgram, outDir + ": cannot create the folder: " + made.message());
    try {
        const assets::DataTree tree = assets::buildDataTree();
        assets::writeDataTree(tree, outDir);
        if (!sheet.empty()) assets::writeContactSheet(tree, sheet);
        if (!icon.empty()) assets::writeIcon(icon);
    } catch (const std::exception& e) {
        return cli::failure(kProgram, e.what());
    }
#ifdef VT_HAVE_SOUNDTRACK
    if (!writeSoundtrack(outDir)) return cli::kFailure;
#endif
    return cli::kOk;
}

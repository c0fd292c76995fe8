// vellatrox-assets [--sheet FILE.png] [--icon FILE.png] OUTDIR
// Writes the show's whole data tree of pictures, objects and scenes (and, when the soundtrack
// generator is built in, the music and the timing scripts) under OUTDIR; the same bytes on
// every run. --sheet also writes a contact sheet of everything it drew, --icon the program's
// icon for desktop menus.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/ContactSheet.h"
#include "assets/DataTree.h"
#include "assets/Icon.h"
#include "core/CommandLine.h"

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

}  // namespace

int main(int argc, char** argv) {
    std::string sheet, icon;
    std::vector<std::string> folders;
    cli::Parser parser;
    parser
        .value("sheet", sheet)
        .value("icon", icon)
        .operands([&](const char* v) {
            folders.push_back(v);
            return folders.size() > 1 ? "one output folder, not also \"" + folders[1] + "\"" : std::string();
        });
    switch (parser.parse(argc, argv)) {
        case cli::Parser::Outcome::Help: return cli::help(kProgram, kUsage);
        case cli::Parser::Outcome::Version: return cli::version(kProgram);
        case cli::Parser::Outcome::Mistake: return cli::usageError(kProgram, parser.mistake(), kUsage);
        case cli::Parser::Outcome::Go: break;
    }
    if (folders.empty()) return cli::usageError(kProgram, "no output folder given", kUsage);
    const std::string outDir = folders[0];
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
    return cli::finish(kProgram, cli::kOk);
}

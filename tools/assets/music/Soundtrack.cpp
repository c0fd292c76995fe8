/*
 * Builds the tune in memory, then writes it and the three timing scripts under one root folder.
 * The scripts come from the same timing tables the tune is composed from, so the four files belong
 * together as a set.
 */
#include "assets/music/Soundtrack.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "assets/music/ShowTiming.h"
#include "assets/music/Tune.h"
#include "assets/music/XmWriter.h"

namespace {

bool writeFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "vellatrox-assets: %s: cannot create the folder: %s\n",
                     path.parent_path().string().c_str(), ec.message().c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // Closing flushes the buffered bytes, so a write that fails only at the flush still sets the
    // stream's fail state for the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "vellatrox-assets: %s: cannot write the file\n", path.string().c_str());
        return false;
    }
    return true;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    return writeFile(path, text.data(), text.size());
}

}  // namespace

bool writeSoundtrack(const std::string& outDir) {
    const std::filesystem::path root(outDir);
    std::vector<uint8_t> module;
    // Composing comes before any write, so a format error leaves the files on disk untouched.
    try {
        module = writeXm(music::composeTune());
    } catch (const XmFormatError& e) {
        std::fprintf(stderr, "vellatrox-assets: music/demotune18.xm: %s\n", e.what());
        return false;
    }
    // The chain stops at the first failure; files written before it stay on disk.
    return writeFile(root / "music" / "demotune18.xm", module.data(), module.size()) &&
           writeText(root / "gurka.tsc", music::timeScriptText()) &&
           writeText(root / "part3" / "Sync.snc", music::syncScriptText(music::craterEvents())) &&
           writeText(root / "part2" / "part2.snc", music::syncScriptText(music::particleEvents()));
}

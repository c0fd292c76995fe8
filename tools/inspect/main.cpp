// vellatrox-inspect [--png OUT] FILE...
//
// Prints what the show's own loaders make of each data file, so that an artist or a developer
// can see why an object looks wrong: one "key: value" line per fact, a blank line between
// files. LightWave objects and scenes, PCX and JPEG pictures (--png OUT writes the decoded
// picture of the file that follows it), XM modules, time and sync scripts. A file that cannot
// be read gives "error: ..." and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Inspect.h"
#include "core/DataPath.h"

QuietStdout::QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    close(sink);
}

QuietStdout::~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
}

namespace {

bool startsWith(const std::vector<uint8_t>& bytes, const char* magic) {
    size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

bool inspect(const char* path, const char* pngOut, Report& report) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The largest cap of any kind: the kind is known only from the bytes.
    if (!readDataFile(path, bytes, &error, kMaxObjectFileBytes)) return report.fail(error);
    if (startsWith(bytes, "FORM")) return inspectLwo(path, report);
    if (startsWith(bytes, "LWSC")) return inspectLws(path, report);
    if (startsWith(bytes, "Extended Module: ")) return inspectModule(bytes, report);
    if (startsWith(bytes, "\xFF\xD8") || startsWith(bytes, "\x0A"))
        return inspectPicture(path, bytes, pngOut, report);
    if (startsWith(bytes, "ZMV ") || startsWith(bytes, "zmv ")) return inspectScript(bytes, report);
    return report.fail("not a kind of file the show reads");
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    bool first = true;
    const char* pngOut = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "usage: vellatrox-inspect [--png OUT] FILE...\n");
                return 2;
            }
            pngOut = argv[++i];
            continue;
        }
        Report report;
        bool ok;
        {
            QuietStdout quiet;
            ok = inspect(argv[i], pngOut, report);
        }
        pngOut = nullptr;
        if (!first) std::printf("\n");
        first = false;
        if (ok) {
            std::fputs(report.text.c_str(), stdout);
        } else {
            std::printf("error: %s: %s\n", argv[i], report.error.c_str());
            status = 1;
        }
    }
    if (first) {
        std::fprintf(stderr, "usage: vellatrox-inspect [--png OUT] FILE...\n");
        return 2;
    }
    return status;
}

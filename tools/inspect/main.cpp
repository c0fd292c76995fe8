// vellatrox-inspect [--png OUT] FILE...
//
// Prints what the show's own loaders make of each data file, so that an artist or a developer
// can see why an object looks wrong: one "key: value" line per fact on standard output, each
// file's block starting with its name, a blank line between files. LightWave objects and
// scenes, PCX and JPEG pictures (--png OUT writes the decoded picture of the file that follows
// it), XM modules, time and sync scripts. A file that cannot be read, or that the show's
// loaders find damaged (what would keep the show from playing it), is named on standard error
// with the reason, the others are still inspected, and the exit status is 1.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Inspect.h"
#include "core/CommandLine.h"
#include "core/DataDamage.h"
#include "core/DataFolder.h"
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

const char* const kProgram = "vellatrox-inspect";

const char* const kUsage =
    "usage: vellatrox-inspect [--verbose] [--data DIR] [--png OUT] FILE...\n"
    "Prints what the show's loaders make of each data file (LWO, LWS, PCX, JPEG, XM, time and\n"
    "sync scripts) as \"key: value\" lines, with a blank line between files.\n"
    "  --png OUT    write the decoded picture of the file that follows as a PNG\n"
    "  --data DIR   take relative names in the data tree DIR (default: here, and names not\n"
    "               found here in VELLATROX_DATA's tree or the installed one)\n"
    "  --verbose    show the loaders' trace lines as well\n"
    "  -h, --help   this text\n"
    "  --version    the version\n";

bool startsWith(const std::vector<uint8_t>& bytes, const char* magic) {
    size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// Why a file cannot be inspected, in the words a user checks first: not there, a folder, not
// readable.
std::string unreadable(const char* path) {
    const std::string resolved = resolveDataPath(path);
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0)
        return errno == ENOENT ? "no such file" : std::string("cannot open it: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "a folder, not a data file";
    if (::access(resolved.c_str(), R_OK) != 0) return std::string("cannot read it: ") + std::strerror(errno);
    return "";
}

// The kinds of data file, told by their first bytes, with the most bytes the show reads of each.
enum class Kind { Object, Scene, Module, Picture, Script, Unknown };

Kind kindOf(const std::vector<uint8_t>& bytes) {
    if (startsWith(bytes, "FORM")) return Kind::Object;
    if (startsWith(bytes, "LWSC")) return Kind::Scene;
    if (startsWith(bytes, "Extended Module: ")) return Kind::Module;
    if (startsWith(bytes, "\xFF\xD8") || startsWith(bytes, "\x0A")) return Kind::Picture;
    if (startsWith(bytes, "ZMV ") || startsWith(bytes, "zmv ")) return Kind::Script;
    return Kind::Unknown;
}

// The show's cap for the kind, and the kind's name in a message.
size_t capOf(Kind kind, const char*& name) {
    switch (kind) {
        case Kind::Object: name = "an object"; return kMaxObjectFileBytes;
        case Kind::Scene: name = "a scene"; return kMaxSceneFileBytes;
        case Kind::Module: name = "the music"; return kMaxMusicFileBytes;
        case Kind::Picture: name = "a picture"; return kMaxPictureFileBytes;
        case Kind::Script: name = "a script"; return kMaxScriptFileBytes;
        case Kind::Unknown: break;
    }
    name = "a data file";
    return kMaxObjectFileBytes;
}

constexpr size_t kLargestCap = kMaxObjectFileBytes > kMaxPictureFileBytes ? kMaxObjectFileBytes : kMaxPictureFileBytes;
static_assert(kLargestCap >= kMaxMusicFileBytes && kLargestCap >= kMaxSceneFileBytes &&
                  kLargestCap >= kMaxScriptFileBytes,
              "the first read must take any file the show could read");

bool inspect(const char* path, const char* pngOut, Report& report) {
    std::string why = unreadable(path);
    if (!why.empty()) return report.fail(why);
    std::vector<uint8_t> bytes;
    // The largest cap of any kind first: the kind is known only from the bytes. Then the
    // kind's own, so that the inspector refuses what the show refuses.
    if (!readDataFile(path, bytes, &why, kLargestCap)) return report.fail(why);
    const Kind kind = kindOf(bytes);
    const char* kindName;
    const size_t cap = capOf(kind, kindName);
    if (bytes.size() > cap)
        return report.fail("it is larger than " + std::to_string(cap) + " bytes, the most the show reads for " +
                           kindName);
    switch (kind) {
        case Kind::Object: return inspectLwo(path, report);
        case Kind::Scene: return inspectLws(path, report);
        case Kind::Module: return inspectModule(path, bytes, report);
        case Kind::Picture: return inspectPicture(path, bytes, pngOut, report);
        case Kind::Script: return inspectScript(path, bytes, report);
        case Kind::Unknown: break;
    }
    return report.fail("not a kind of file the show reads (LWO, LWS, PCX, JPEG, XM or a script)");
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(resolveDataPath(path.c_str()).c_str(), &st) == 0;
}

// The file a name on the command line stands for: an absolute name as it is; a relative one
// in the data tree given with --data, else here, else in the data tree a program would play
// (VELLATROX_DATA's or the installed one), so that "part5/burk.lwo" works from anywhere.
std::string locate(const char* name, const std::string& dataFolder) {
    if (name[0] == '/') return name;
    if (!dataFolder.empty()) return dataFolder + "/" + name;
    if (exists(name)) return name;
    std::string folder, ignored;
    if (findDataFolder(nullptr, "gurka.tsc", folder, ignored) && folder != "." && exists(folder + "/" + name))
        return folder + "/" + name;
    return name;
}

struct Inspector {
    bool verbose = false;
    bool first = true;
    int status = cli::kOk;

    void file(const char* name, const std::string& path, const char* pngOut) {
        Report report;
        report.line("file", name);
        bool ok;
        // What the loaders find wrong comes back here instead of going to standard error in
        // their words: each report is printed below under the name the user gave.
        clearDataDamage();
        DataDamageCapture damage;
        if (verbose) {
            ok = inspect(path.c_str(), pngOut, report);
        } else {
            QuietStdout quiet;
            ok = inspect(path.c_str(), pngOut, report);
        }
        // A file the loaders read in part (a truncated module, a script cut inside its
        // entries) still shows what they made of it; a file they could not read shows nothing.
        if (ok) {
            if (!first) std::printf("\n");
            first = false;
            std::fputs(report.text.c_str(), stdout);
            std::fflush(stdout);
        }
        const std::string prefix = path + ": ";
        for (const std::string& what : damage.reports) {
            const bool aboutThis = what.compare(0, prefix.size(), prefix) == 0;
            status = cli::failure(kProgram, aboutThis ? name + (": " + what.substr(prefix.size())) : what);
        }
        // A loader that gave up has said why; the inspector's own reason is for the rest.
        if (!ok && damage.reports.empty()) status = cli::failure(kProgram, std::string(name) + ": " + report.error);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Options are read in order with the file names, so that --png applies to the file that
    // follows it. The files are inspected once the whole command line is known to be right.
    struct Item {
        const char* path;
        const char* png;
    };
    std::vector<Item> items;
    const char* pngOut = nullptr;
    const char* dataGiven = nullptr;
    bool verbose = false;
    cli::Parser parser;
    parser
        .value("png",
               [&](const char* v) {
                   pngOut = v;
                   return std::string();
               })
        .value("data",
               [&](const char* v) {
                   dataGiven = v;
                   return std::string();
               })
        .flag("verbose", [&] { verbose = true; })
        .operands([&](const char* v) {
            items.push_back({v, pngOut});
            pngOut = nullptr;
            return std::string();
        });
    switch (parser.parse(argc, argv)) {
        case cli::Parser::Outcome::Help: return cli::help(kProgram, kUsage);
        case cli::Parser::Outcome::Version: return cli::version(kProgram);
        case cli::Parser::Outcome::Mistake: return cli::usageError(kProgram, parser.mistake(), kUsage);
        case cli::Parser::Outcome::Go: break;
    }
    if (pngOut) return cli::usageError(kProgram, "--png needs a file to inspect after it", kUsage);
    if (items.empty()) return cli::usageError(kProgram, "no file to inspect", kUsage);

    std::string dataFolder, why;
    if (dataGiven && !findDataFolder(dataGiven, "gurka.tsc", dataFolder, why))
        return cli::failure(kProgram, why);

    Inspector inspector;
    inspector.verbose = verbose;
    for (const Item& item : items) inspector.file(item.path, locate(item.path, dataFolder), item.png);
    // What was printed must have reached standard output too.
    return cli::finish(kProgram, inspector.status);
}

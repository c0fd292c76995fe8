#include "core/DataFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VT_INSTALLED_DATA
#define VT_INSTALLED_DATA "/usr/local/share/vellatrox/data"
#endif
// The installed data folder as seen from the installed programs' folder.
#ifndef VT_DATA_FROM_BIN
#define VT_DATA_FROM_BIN "../share/vellatrox/data"
#endif

namespace {

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool holds(const std::string& folder, const char* marker) {
    struct stat st;
    return ::stat((folder + "/" + marker).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The installed data beside the running program (PREFIX/bin/x -> PREFIX/share/vellatrox/data),
// so that a tree installed under another prefix than the one it was built for still finds
// its own data; empty when the program's own path cannot be read.
std::string besideProgram() {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, size_t(n));
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1) + VT_DATA_FROM_BIN;
}

}  // namespace

const char* installedDataFolder() { return VT_INSTALLED_DATA; }

bool findDataFolder(const char* given, const char* marker, std::string& folder, std::string& error) {
    // A folder named on the command line or in the environment is the viewer's choice: when it
    // is missing, say so rather than quietly playing some other tree.
    const char* env = std::getenv("VELLATROX_DATA");
    const char* asked = given && *given ? given : env && *env ? env : nullptr;
    if (asked) {
        if (!isFolder(asked)) {
            error = std::string(asked) + ": no such data folder" +
                    (asked == given ? "" : " (from VELLATROX_DATA)");
            return false;
        }
        folder = asked;
        return true;
    }
    if (holds(".", marker)) {
        folder = ".";
        return true;
    }
    const std::string beside = besideProgram();
    if (!beside.empty() && holds(beside, marker)) {
        folder = beside;
        return true;
    }
    if (holds(VT_INSTALLED_DATA, marker)) {
        folder = VT_INSTALLED_DATA;
        return true;
    }
    error = std::string("no data tree here (no ") + marker + ") nor in " + VT_INSTALLED_DATA +
            "; pass --data DIR, e.g. --data build/data";
    return false;
}

#include "core/DataFolder.h"

#include <cstdlib>
#include <sys/stat.h>

#ifndef VT_INSTALLED_DATA
#define VT_INSTALLED_DATA "/usr/local/share/vellatrox/data"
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
    if (holds(VT_INSTALLED_DATA, marker)) {
        folder = VT_INSTALLED_DATA;
        return true;
    }
    error = std::string("no data tree here (no ") + marker + ") nor in " + VT_INSTALLED_DATA +
            "; pass --data DIR, e.g. --data build/data";
    return false;
}

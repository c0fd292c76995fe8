#include "core/DataPath.h"

#include <dirent.h>
#include <cstring>
#include <errno.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals component without regard to case, or "" if none.
std::string findEntry(const std::string& dir, const std::string& component) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, component.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string resolveDataPath(const char* name) {
    std::string path(name ? name : "");
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || exists(path)) return path;

    // Walk the components, fixing the case of each one that does not exist as written.
    std::string resolved;
    size_t pos = 0;
    if (path[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string component = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) continue;

        std::string candidate = resolved.empty() || resolved == "/" ? resolved + component
                                                                    : resolved + "/" + component;
        if (!exists(candidate)) {
            std::string match = findEntry(resolved, component);
            if (match.empty()) return path;  // nothing matches: keep the name as given
            candidate = resolved.empty() || resolved == "/" ? resolved + match
                                                            : resolved + "/" + match;
        }
        resolved = candidate;
    }
    return resolved;
}

std::FILE* openDataFile(const char* name, const char* mode) {
    // A folder opens for reading on Linux and then reports absurd sizes: only files count.
    const std::string path = resolveDataPath(name);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

bool readDataFile(const char* name, std::vector<unsigned char>& bytes, std::string* error,
                  std::size_t maxBytes) {
    bytes.clear();
    std::FILE* file = openDataFile(name, "rb");
    if (!file) {
        if (error) *error = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    unsigned char chunk[65536];
    std::size_t got;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (got > maxBytes - bytes.size()) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || readError) {
        bytes.clear();
        if (error)
            *error = tooLarge ? "it is larger than " + std::to_string(maxBytes) + " bytes"
                              : "it could not be read to its end";
        return false;
    }
    return true;
}

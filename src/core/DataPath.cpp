#include "core/DataPath.h"

#include <dirent.h>
#include <cstring>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A folder on the way to a data file that could not be listed to match a name's case, and why.
struct Unlisted {
    std::string folder;
    int error = 0;
};

// The entry of dir whose name equals component without regard to case, or "" if none (with
// unlisted set when dir could not be read).
std::string findEntry(const std::string& dir, const std::string& component, Unlisted* unlisted) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        if (unlisted) *unlisted = {dir.empty() ? "the current folder" : "the folder " + dir, errno};
        return {};
    }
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

std::string resolve(const char* name, Unlisted* unlisted) {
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
            std::string match = findEntry(resolved, component, unlisted);
            if (match.empty()) return path;  // nothing matches: keep the name as given
            candidate = resolved.empty() || resolved == "/" ? resolved + match : resolved + "/" + match;
        }
        resolved = candidate;
    }
    return resolved;
}

}  // namespace

std::string resolveDataPath(const char* name) { return resolve(name, nullptr); }

namespace {

// What kind of thing other than a regular file st describes, for the message.
const char* kindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

bool refuse(const struct stat& st, std::string& why) {
    why = std::string("it is ") + kindOf(st) + ", not a data file";
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return false;
}

// Opens the resolved path for reading, regular files only. What is not a regular file is
// refused before it is opened (opening a device can do something by itself), and again on
// the opened descriptor, so nothing swapped in between gets through; the open does not block,
// so a FIFO put there meanwhile cannot hang it.
int openRegular(const char* name, std::string& why) {
    Unlisted unlisted;
    const std::string path = resolve(name, &unlisted);
    struct stat st = {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        refuse(st, why);
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT && unlisted.error) {
            // Not there as written, and the folder where another letter case could be is closed
            // to listing (search permission alone): not "no such file".
            err = unlisted.error;
            why = "cannot list " + unlisted.folder + " to find it: " + std::strerror(err);
        } else {
            why = std::string("cannot open it: ") + std::strerror(err);
        }
        errno = err;
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        why = std::string("cannot open it: ") + std::strerror(err);
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(st, why);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::FILE* openDataFile(const char* name, const char* mode) {
    if (!mode) return nullptr;
    if (mode[0] != 'r' || std::strchr(mode, '+')) {
        // Not a data read: opened as asked.
        return std::fopen(resolveDataPath(name).c_str(), mode);
    }
    std::string why;
    const int fd = openRegular(name, why);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) ::close(fd);
    return file;
}

bool readDataFile(const char* name, std::vector<unsigned char>& bytes, std::string* error,
                  std::size_t maxBytes) {
    bytes.clear();
    std::string why;
    const int fd = openRegular(name, why);
    if (fd < 0) {
        if (error) *error = why;
        return false;
    }
    // The size the file has now, as a hint only: one allocation for the usual case, while the
    // read itself decides the length.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && std::size_t(st.st_size) <= maxBytes)
        bytes.reserve(std::size_t(st.st_size));
    unsigned char chunk[65536];
    bool tooLarge = false;
    int readError = 0;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            readError = errno;
            break;
        }
        if (got == 0) break;
        if (std::size_t(got) > maxBytes - bytes.size()) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    if (tooLarge || readError) {
        bytes.clear();
        bytes.shrink_to_fit();
        if (error)
            *error = tooLarge ? "it is larger than " + std::to_string(maxBytes) + " bytes"
                              : std::string("it could not be read to its end: ") + std::strerror(readError);
        errno = tooLarge ? EFBIG : readError;
        return false;
    }
    return true;
}

bool staysInsideDataFolder(const char* name) {
    if (!name) return true;
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path[0] == '/') return false;
    int depth = 0;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        const std::string component = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

/*
 * Stages an output in a hidden sibling file and swaps it in with one rename. open settles the real
 * target and creates that sibling, or for a device or FIFO uses the target itself; the caller
 * writes through the stream or to writePath, then calls commit. pending_ records that a temporary
 * still has to be renamed or unlinked. discard resets both it and the stream, so failures,
 * reopening and the destructor all go through it.
 */
#include "core/OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string reason(const std::string& path, const char* what, int err) {
    return path + ": " + what + ": " + std::strerror(err);
}

// The extension of the file name with its dot (".png"), or "" when it has none.
std::string extensionOf(const std::string& name) {
    // Only the last dot counts: "a.tar.gz" gives ".gz", while ".profile" gives "".
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot);
}

}  // namespace

OutputFile::~OutputFile() {
    if (pending_ || stream_) discard();
}

bool OutputFile::open(const std::string& path, std::string& error, const char* mode) {
    discard();
    target_ = path;
    inPlace_ = false;
    if (path.empty()) {
        error = "(no path): no file name given";
        return false;
    }

    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The link stays a link: its file is the one replaced.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) target_ = resolved;
    }
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = path + ": cannot write it: it is a folder";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        inPlace_ = true;
        writePath_ = target_;
        if (mode) {
            stream_ = std::fopen(writePath_.c_str(), mode);
            if (!stream_) {
                error = reason(path, "cannot open it", errno);
                return false;
            }
        }
        return true;
    }

    const std::size_t slash = target_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string extension = extensionOf(name);
    // For "out/pic.png" the template is "out/.pic.png-XXXXXX.png"; mkostemps fills in the six X
    // and needs the suffix length, here 4, to find them.
    writePath_ = folder + "." + name + "-XXXXXX" + extension;
    const int fd = ::mkostemps(&writePath_[0], int(extension.size()), O_CLOEXEC);
    if (fd < 0) {
        error = reason(path, "cannot create a file beside it", errno);
        return false;
    }
    pending_ = true;
    // The finished file gets the mode the target had, or the usual one for a new file.
    mode_t permissions;
    // mkostemps creates the file with mode 0600, which the rename would otherwise carry over to
    // the target.
    if (exists) {
        permissions = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once; 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        permissions = 0666 & ~mask;
    }
    ::fchmod(fd, permissions);
    if (!mode) {
        ::close(fd);
        return true;
    }
    stream_ = ::fdopen(fd, mode);
    if (!stream_) {
        error = reason(path, "cannot open it", errno);
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error, int writeError) {
    // The first error wins: later steps still run but record theirs only while err is 0.
    int err = writeError;
    if (stream_) {
        if (std::fflush(stream_) != 0 && !err) err = errno;
        // The errno of an earlier failed write is long gone by now, so EIO stands in for it.
        if (!err && std::ferror(stream_)) err = EIO;
        // Data must reach the disk before the rename exposes it; EINVAL means the file does not
        // support syncing.
        if (!err && !inPlace_ && ::fsync(::fileno(stream_)) != 0 && errno != EINVAL) err = errno;
        if (std::fclose(stream_) != 0 && !err) err = errno;
        stream_ = nullptr;
    }
    if (err) {
        error = reason(target_, "cannot write it", err);
        discard();
        return false;
    }
    if (inPlace_ || !pending_) return true;
    if (std::rename(writePath_.c_str(), target_.c_str()) != 0) {
        error = reason(target_, "cannot put it in place", errno);
        discard();
        return false;
    }
    pending_ = false;
    return true;
}

void OutputFile::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (pending_) ::unlink(writePath_.c_str());
    pending_ = false;
}

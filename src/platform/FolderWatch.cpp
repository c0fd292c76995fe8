#include "platform/FolderWatch.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Writes that complete a file, new names and removals; a plain IN_MODIFY is left out, since
// every write of a file being saved would report it and IN_CLOSE_WRITE follows the last one.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
// On a folder the watch itself: gone, or moved away (its watch then names a stale path).
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyWatch : public FolderWatch {
public:
    explicit InotifyWatch(int fd) : fd_(fd) {}
    ~InotifyWatch() override { ::close(fd_); }

    // Watches folder (relative to the root; "" is the root) and every folder below it.
    bool addTree(const std::string& root, const std::string& folder, std::string& error) {
        const std::string full = folder.empty() ? root : root + "/" + folder;
        int wd = ::inotify_add_watch(fd_, full.c_str(), kFileEvents | kSelfEvents | IN_ONLYDIR);
        if (wd < 0) {
            error = full + ": cannot watch it: " + std::strerror(errno);
            return false;
        }
        folders_[wd] = folder;
        DIR* dir = ::opendir(full.c_str());
        if (!dir) return true;  // gone again already: its removal is reported
        bool ok = true;
        while (dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            const std::string child = folder.empty() ? e->d_name : folder + "/" + e->d_name;
            struct stat st;
            if (::lstat((root + "/" + child).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                ok = addTree(root, child, error) && ok;
        }
        ::closedir(dir);
        return ok;
    }

    void setRoot(const std::string& root) { root_ = root; }

    void changes(std::vector<std::string>& paths) override {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;  // EAGAIN: nothing more waiting
            for (char* p = buffer; p < buffer + n;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + e->len;
                take(*e, paths);
            }
        }
    }

private:
    void take(const inotify_event& e, std::vector<std::string>& paths) {
        if (e.mask & IN_Q_OVERFLOW) {
            // Events were lost: say that something somewhere changed.
            note(".", paths);
            return;
        }
        auto folder = folders_.find(e.wd);
        if (e.mask & IN_IGNORED) {
            if (folder != folders_.end()) folders_.erase(folder);
            return;
        }
        if (folder == folders_.end()) return;
        if (e.mask & kSelfEvents) {
            // A folder moved away or removed: what the show read there has changed.
            note(folder->second.empty() ? "." : folder->second, paths);
            if (e.mask & IN_MOVE_SELF) ::inotify_rm_watch(fd_, e.wd);
            return;
        }
        if (e.len == 0) return;
        const std::string path = folder->second.empty() ? e.name : folder->second + "/" + e.name;
        // A folder made or moved in: watch it and everything already in it.
        if ((e.mask & IN_ISDIR) && (e.mask & (IN_CREATE | IN_MOVED_TO))) {
            std::string ignored;
            addTree(root_, path, ignored);
            listTree(path, paths);
        }
        note(path, paths);
    }

    // The files already inside a folder that just appeared (written before its watch began).
    void listTree(const std::string& folder, std::vector<std::string>& paths) {
        DIR* dir = ::opendir((root_ + "/" + folder).c_str());
        if (!dir) return;
        while (dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            const std::string child = folder + "/" + e->d_name;
            struct stat st;
            if (::lstat((root_ + "/" + child).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) listTree(child, paths);
            else note(child, paths);
        }
        ::closedir(dir);
    }

    static void note(const std::string& path, std::vector<std::string>& paths) {
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }

    int fd_;
    std::string root_;
    std::map<int, std::string> folders_;  // watch descriptor -> folder relative to the root
};

}  // namespace

std::unique_ptr<FolderWatch> watchFolderTree(const std::string& root, std::string& error) {
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot watch folders: ") + std::strerror(errno);
        return nullptr;
    }
    auto watch = std::make_unique<InotifyWatch>(fd);
    watch->setRoot(root);
    if (!watch->addTree(root, "", error)) return nullptr;
    return watch;
}

void ManualFolderWatch::changes(std::vector<std::string>& paths) {
    for (const std::string& p : pending_)
        if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    pending_.clear();
}

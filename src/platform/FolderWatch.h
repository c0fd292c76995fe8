#pragma once
#include <memory>
#include <string>
#include <vector>

// Tells which files under a folder changed: the live program's watch on its data folder.
//
// The answer is polled, never waited for, so the caller's frame loop keeps its own pace.
// Paths are relative to the watched folder with '/' between components ("part2/part2.snc").
// A file written and renamed over another (how editors save) is reported under the name it
// now has; files in subfolders made after the watch began are reported too.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // Appends the files changed, made, moved in or removed since the last call (each once per
    // call, in the order first seen). Never blocks.
    virtual void changes(std::vector<std::string>& paths) = 0;
};

// The system's watch (inotify) on root and every folder below it. Null with the reason in
// error when the system refuses (no inotify, a limit on watches reached).
std::unique_ptr<FolderWatch> watchFolderTree(const std::string& root, std::string& error);

// A watch that reports what it is told: for tests, and for a build with no system watch.
class ManualFolderWatch : public FolderWatch {
public:
    void changed(const std::string& path) { pending_.push_back(path); }
    void changes(std::vector<std::string>& paths) override;

private:
    std::vector<std::string> pending_;
};

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Show.h"

class DemoRunner;
class FolderWatch;

// Watching the data folder while the show plays (vellatrox --watch): the changes a watch
// reports are gathered until the files have stayed as they are for a moment (an editor's save
// is several writes and a rename), and then the show is built again from the folder.
class LiveReload {
public:
    // Quiet this long after the last change before the show is rebuilt.
    static constexpr int64_t kSettleMs = 150;

    explicit LiveReload(std::unique_ptr<FolderWatch> watch);
    ~LiveReload();

    // Takes what the watch reports; true once something the show reads has changed and the
    // folder has then been quiet for kSettleMs. The changes are then handed over: files()
    // names them and the next change starts a new wait.
    bool due(int64_t nowMs);
    const std::vector<std::string>& files() const { return settled_; }
    // The changes handed over by the last due() touch the music.
    bool musicChanged() const;
    // A path (relative to the folder) that is never counted as a change: a program's own output.
    void ignore(const std::string& path) { ignored_.push_back(path); }

    // Whether a change to this path (relative to the data folder) can matter to the show: a
    // kind of file the show reads, or a folder; not an editor's swap, backup or lock file, nor
    // anything hidden.
    static bool matters(const std::string& path);

private:
    std::unique_ptr<FolderWatch> watch_;
    std::vector<std::string> pending_, settled_, seen_, ignored_;
    int64_t lastChangeMs_ = 0;
};

// What an edit that cannot be loaded did: each damaged file with what is wrong ("FILE: what"),
// in the order reported.
struct LoadProblem {
    std::vector<std::string> reports;
    // The first report, and how many more: what the status line shows.
    std::string summary() const;
};

// Builds a new show from the data folder and puts it in the runner's hands in place of
// `show` (DemoRunner::adopt), ready to be replayed from its start. True on success, with the
// old show deleted. When any file is missing or damaged nothing changes: `show` stays the
// runner's, as it was (the shared depth-bias counter and the frame included), the new one is
// deleted, and `problem` says what is wrong. Reports go to `problem`, not standard error.
bool rebuildShow(DemoRunner& runner, OwnedShow& show, bool windowed, LoadProblem& problem);

// Checks that the music file loads cleanly, before a player is asked to load it (a player
// that fails to load ends the program). False with the reports in `problem`.
bool musicLoads(const char* path, LoadProblem& problem);

#include "app/LiveReload.h"

#include <algorithm>
#include <vector>

#include "core/Bitmap.h"
#include "core/DataDamage.h"
#include "core/FatalError.h"
#include "engine/FrameCounter.h"
#include "platform/FolderWatch.h"
#include "platform/ModuleRenderer.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

}  // namespace

LiveReload::LiveReload(std::unique_ptr<FolderWatch> watch) : watch_(std::move(watch)) {}

LiveReload::~LiveReload() = default;

bool LiveReload::matters(const std::string& path) {
    if (path.empty()) return false;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    if (name == ".") return true;  // the watch lost track: anything may have changed
    // Hidden files (vim's .x.swp, emacs's .#x, the temporaries editors write before renaming
    // over the file), backups (x~, #x#) and vim's probe file "4913".
    if (name[0] == '.' || name[0] == '#' || name.back() == '~' || name == "4913") return false;
    // A name with an extension is one of the kinds the show reads (a screenshot or a capture
    // saved into the folder is no edit); one without is a folder, made, moved or removed.
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return true;
    const std::string kind = lower(name.substr(dot + 1));
    for (const char* shown : {"tsc", "snc", "xm", "pcx", "jpg", "jpeg", "lwo", "lws"})
        if (kind == shown) return true;
    return false;
}

bool LiveReload::due(int64_t nowMs) {
    seen_.clear();
    watch_->changes(seen_);
    bool any = false;
    for (const std::string& p : seen_) {
        if (!matters(p) || std::find(ignored_.begin(), ignored_.end(), p) != ignored_.end()) continue;
        any = true;
        if (std::find(pending_.begin(), pending_.end(), p) == pending_.end()) pending_.push_back(p);
    }
    if (any) lastChangeMs_ = nowMs;
    if (pending_.empty() || nowMs - lastChangeMs_ < kSettleMs) return false;
    settled_.swap(pending_);
    pending_.clear();
    return true;
}

bool LiveReload::musicChanged() const {
    for (const std::string& p : settled_) {
        const std::string l = lower(p);
        if (l == "." || l == "music" || l.rfind("music/", 0) == 0) return true;
    }
    return false;
}

std::string LoadProblem::summary() const {
    if (reports.empty()) return "the data could not be loaded";
    std::string s = reports.front();
    if (reports.size() > 1) s += " (+" + std::to_string(reports.size() - 1) + " more)";
    return s;
}

namespace {

// Runs a load with the damage reports kept for the caller; false when anything was reported
// or the load gave up with an error of its own.
template <typename Load>
bool loadsCleanly(LoadProblem& problem, Load load) {
    problem.reports.clear();
    bool ok = true;
    {
        DataDamageCapture capture;
        clearDataDamage();
        try {
            ok = load();
        } catch (const FatalError& e) {
            // The reports name the files; the error only repeats them, unless it is all there is.
            if (capture.reports.empty()) capture.reports.push_back(e.what());
            ok = false;
        }
        ok = ok && !dataDamaged();
        problem.reports = capture.reports;
        if (!ok && problem.reports.empty()) problem.reports.push_back("the data could not be loaded");
    }
    clearDataDamage();
    return ok;
}

}  // namespace

bool rebuildShow(DemoRunner& runner, OwnedShow& show, bool windowed, LoadProblem& problem) {
    // What the show under way depends on beyond its own objects, put back if the new one fails.
    const int32_t counter = frameCounter;
    Bitmap* frame = runner.frame();
    std::vector<uint32_t> pixels;
    if (frame && frame->pixels)
        pixels.assign(frame->pixels, frame->pixels + size_t(frame->width) * size_t(frame->height));

    Demo* fresh = buildShow();
    fresh->windowed = windowed ? 1 : 0;
    const bool ok = loadsCleanly(problem, [&] {
        runner.adopt(fresh, kTimeScriptPath);
        return true;
    });
    if (!ok) {
        // adopt gave the runner nothing: the show under way is still its own.
        destroyShowQuietly(fresh);
        frameCounter = counter;
        if (!pixels.empty()) std::copy(pixels.begin(), pixels.end(), frame->pixels);
        return false;
    }
    show.reset(fresh);  // the old one goes now that the runner has let go of it
    return true;
}

bool musicLoads(const char* path, LoadProblem& problem) {
    return loadsCleanly(problem, [&] {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!readMusicFile(path, bytes, error)) {
            reportDamagedData(path, "%s", error.c_str());
            return false;
        }
        if (!ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error)) {
            reportDamagedData(path, "%s", error.c_str());
            return false;
        }
        return true;
    });
}

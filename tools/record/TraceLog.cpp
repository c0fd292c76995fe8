#include "TraceLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FatalError.h"
#include "runtime/DemoRunner.h"

TraceLog::TraceLog(To to, const std::string& path) : to_(to), path_(path) {
    int sink = -1;
    switch (to) {
        case To::File: sink = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); break;
        case To::StandardError: sink = ::dup(2); break;
        case To::Nowhere: sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC); break;
    }
    if (sink < 0) {
        if (to == To::File) throw FatalError(path + ": cannot write the log: " + std::strerror(errno));
        throw FatalError(std::string("cannot set the trace lines aside: ") + std::strerror(errno));
    }
    std::fflush(stdout);
    saved_ = ::dup(1);
    ::dup2(sink, 1);
    ::close(sink);
}

TraceLog::~TraceLog() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
}

bool TraceLog::failed(std::string& why) const {
    std::string reason;
    if (!DemoRunner::standardOutputFailed(reason)) return false;
    // The system's reason is the last part: "standard output: cannot write to it: REASON".
    const size_t colon = reason.rfind(": ");
    if (colon != std::string::npos) reason = reason.substr(colon + 2);
    // What failed was written meanwhile to this sink: once it is told, the terminal's own
    // standard output starts clean.
    std::clearerr(stdout);
    why = to_ == To::File ? path_ + ": cannot write the log: " + reason
                          : "standard error: cannot write the trace lines: " + reason;
    return true;
}

std::string defaultTraceLog(const std::string& video) {
    if (video.empty()) return "";
    struct stat st;
    if (::stat(video.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "";
    return video + ".log";
}

#pragma once
#include <string>

// While one lives, the show's trace lines (its standard output) go to a log file, to standard
// error, or nowhere: the terminal shows the tool's own progress and figures, not the show's
// loading chatter.
class TraceLog {
public:
    enum class To { File, StandardError, Nowhere };
    // To::File writes (and first empties) path; throws FatalError naming it when it cannot.
    TraceLog(To to, const std::string& path);
    ~TraceLog();  // standard output is the terminal's again
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // False with the reason in why when a trace line could not be written: for a log file the
    // message names the log, not "standard output", which was the log meanwhile.
    bool failed(std::string& why) const;

private:
    To to_;
    std::string path_;
    int saved_ = -1;
};

// The log a capture writes by default: beside the video and named after it whole
// (show.mp4.log), like the video rewritten on every capture. None when there is no video, or
// when the video is not a file that can have one beside it (a device, a FIFO: /dev/full.log is
// nobody's file).
std::string defaultTraceLog(const std::string& video);

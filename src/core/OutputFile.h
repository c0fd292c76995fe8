#pragma once
#include <cstdio>
#include <string>

// An output that never destroys what was at its path before it is complete. The bytes go to a
// temporary file beside the target (same folder, so the rename cannot cross file systems),
// which replaces the target only on commit; a failure removes that temporary and nothing
// else. A target that exists and is not a regular file (a device, a FIFO) is written in place
// and never removed; a folder is refused. A symbolic link is followed: the file it names is
// replaced, the link stays.
//
// Every reason given is the system's own ("No space left on device").
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // discards an output that was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares the output for path and, with mode, opens a stream on it ("wb"). Without mode
    // only the path to write is made (for a program that writes it itself). The temporary keeps
    // the target's extension, so a program that picks a format by the name picks the same one.
    // False with the reason in error (naming the path) when it cannot.
    bool open(const std::string& path, std::string& error, const char* mode = "wb");

    std::FILE* stream() const { return stream_; }
    // Where the bytes go: the temporary, or the target itself when written in place.
    const std::string& writePath() const { return writePath_; }
    const std::string& target() const { return target_; }
    bool inPlace() const { return inPlace_; }

    // Closes the stream and puts the output in place. False with the reason in error when
    // closing or renaming fails (the temporary is then removed). writeError, when not 0, is the
    // errno of a write that failed before: the output is discarded with that reason.
    bool commit(std::string& error, int writeError = 0);
    // Closes the stream and removes the temporary (never the target).
    void discard();

private:
    std::string target_;
    std::string writePath_;
    std::FILE* stream_ = nullptr;
    bool inPlace_ = false;
    bool pending_ = false;  // a temporary exists that commit or discard must deal with
};

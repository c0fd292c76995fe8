#include "FfmpegVideo.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MusicWav.h"
#include "core/FatalError.h"

extern char** environ;

namespace {

std::string lowerExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower((unsigned char)c));
    return ext;
}

// A fresh file name in the temporary folder for the sound.
std::string temporaryWav() {
    const char* base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/vellatrox-record-XXXXXX.wav";
    int fd = ::mkstemps(&name[0], 4);
    if (fd < 0) throw FatalError(name + ": cannot create a temporary file: " + std::strerror(errno));
    ::close(fd);
    return name;
}

}  // namespace

bool onPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string folders = path;
    size_t begin = 0;
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        // An empty entry means the current folder, as for execvp.
        std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
        std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        begin = end + 1;
    }
    return false;
}

std::vector<std::string> FfmpegVideo::arguments(const std::string& askedFor, const std::string& writePath,
                                                bool inPlace, int width, int height, int fps,
                                                const std::string& soundPath) {
    std::vector<std::string> a = {
        "ffmpeg", "-hide_banner", "-loglevel", "error",
        // Standard input is the picture pipe: ffmpeg must not read keys from it.
        "-nostdin", "-y",
        // bgr0: the bytes of a little-endian 0xAARRGGBB word, top byte ignored.
        "-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size",
        std::to_string(width) + "x" + std::to_string(height), "-framerate", std::to_string(fps), "-i",
        "pipe:0", "-i", soundPath,
        // A capture stopped early has fewer pictures than sound: the file ends with them.
        "-shortest"};
    const std::string ext = lowerExtension(askedFor);
    const bool mp4 = ext == "mp4" || ext == "m4v" || ext == "mov";
    if (mp4 || ext == "mkv") {
        // H.264 in 4:2:0 plays everywhere; CRF 18 keeps the pixel art crisp.
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-b:a", "192k"});
        // A file is finished by moving its index to the front; a device or a FIFO cannot be
        // read back, so there the index goes with every fragment.
        if (mp4) a.insert(a.end(), {"-movflags", inPlace ? "frag_keyframe+empty_moov" : "+faststart"});
    }
    // The format by the name asked for: the temporary keeps the extension, but "/dev/null",
    // which a link named show.mp4 may point at, says nothing to ffmpeg. In place, another
    // extension names ffmpeg's format of that name, and none gets Matroska, which streams.
    std::string format = mp4 ? (ext == "mov" ? "mov" : "mp4") : ext == "mkv" ? "matroska" : "";
    if (format.empty() && inPlace) format = ext.empty() ? "matroska" : ext;
    if (!format.empty()) a.insert(a.end(), {"-f", format});
    a.push_back(writePath);
    return a;
}

FfmpegVideo::FfmpegVideo(const std::string& outPath, int width, int height, int fps, const char* musicPath,
                         double from, double to)
    : outPath_(outPath), soundPath_(temporaryWav()), frameBytes_(size_t(width) * size_t(height) * 4) {
    try {
        std::string error;
        if (!output_.open(outPath, error, nullptr)) throw FatalError(error);
        renderMusicToWav(soundPath_, musicPath, from, to);
    } catch (...) {
        std::remove(soundPath_.c_str());
        throw;
    }
    // A write to a pipe whose reader died must come back as an error, not kill the capture.
    std::signal(SIGPIPE, SIG_IGN);

    int ends[2];
    // Close-on-exec: the child gets the read end as its standard input only, and sees the end
    // of the pictures when this side closes its end.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::remove(soundPath_.c_str());
        throw FatalError(std::string("cannot make a pipe: ") + std::strerror(errno));
    }

    std::vector<std::string> args =
        arguments(outPath, output_.writePath(), output_.inPlace(), width, height, fps, soundPath_);
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    // Its own process group, so that a Ctrl-C at the terminal reaches the capture only; and
    // the default action for the signals the capture handles or ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    int err = posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    ::close(ends[0]);
    video_ = ends[1];
    if (err != 0) {
        pid_ = -1;
        closePipe();
        std::remove(soundPath_.c_str());
        throw FatalError("cannot start ffmpeg: " + std::string(std::strerror(err)));
    }
}

FfmpegVideo::~FfmpegVideo() {
    // Not finished: ffmpeg sees the end of its input and ends; what it wrote is discarded
    // with output_.
    closePipe();
    if (pid_ > 0) wait();
    std::remove(soundPath_.c_str());
}

void FfmpegVideo::closePipe() {
    if (video_ >= 0) ::close(video_);
    video_ = -1;
}

int FfmpegVideo::wait() {
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    pid_ = -1;
    return got < 0 ? -1 : status;
}

void FfmpegVideo::writeAll(const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0 && video_ >= 0) {
        ssize_t n = ::write(video_, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            closePipe();
            int status = pid_ > 0 ? wait() : -1;
            std::string why = status >= 0 && WIFEXITED(status)
                                  ? "it exited with status " + std::to_string(WEXITSTATUS(status))
                                  : std::string(std::strerror(err));
            throw FatalError("ffmpeg stopped taking the pictures for " + outPath_ + " (" + why +
                             "); its messages are above");
        }
        p += n;
        bytes -= size_t(n);
    }
}

void FfmpegVideo::writeFrame(const uint32_t* pixels) { writeAll(pixels, frameBytes_); }

void FfmpegVideo::finish() {
    closePipe();
    if (pid_ <= 0) return;
    int status = wait();
    std::remove(soundPath_.c_str());
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        output_.discard();
        throw FatalError("ffmpeg could not write " + outPath_ +
                         (status >= 0 && WIFEXITED(status)
                              ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                              : std::string(" (it was killed)")) +
                         "; its messages are above");
    }
    // An ffmpeg that reports success must also have written something.
    struct stat st;
    if (!output_.inPlace() && (::stat(output_.writePath().c_str(), &st) != 0 || st.st_size == 0)) {
        output_.discard();
        throw FatalError("ffmpeg exited with success but wrote nothing for " + outPath_);
    }
    std::string error;
    if (!output_.commit(error)) throw FatalError(error);
}

#include "FfmpegVideo.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/FatalError.h"

extern char** environ;

namespace {

// The descriptor ffmpeg reads the sound from ("pipe:3").
constexpr int kAudioFd = 3;

std::string lowerExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower((unsigned char)c));
    return ext;
}

// A pipe whose two ends sit above the descriptors the child is given (0 and 3) and close on
// exec, so the child holds exactly the ends it is handed and sees end of file when we close.
void makePipe(int ends[2]) {
    int raw[2];
    if (::pipe(raw) != 0) throw FatalError(std::string("cannot make a pipe: ") + std::strerror(errno));
    for (int i = 0; i < 2; ++i) {
        ends[i] = ::fcntl(raw[i], F_DUPFD_CLOEXEC, 10);
        ::close(raw[i]);
        if (ends[i] < 0) throw FatalError(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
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

std::vector<std::string> FfmpegVideo::arguments(const std::string& outPath, int width,
                                                int height, int fps, int rate) {
    std::vector<std::string> a = {
        "ffmpeg", "-hide_banner", "-loglevel", "error",
        // Standard input is the picture pipe: ffmpeg must not read keys from it.
        "-nostdin", "-y",
        // bgr0: the bytes of a little-endian 0xAARRGGBB word, top byte ignored.
        "-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size",
        std::to_string(width) + "x" + std::to_string(height), "-framerate", std::to_string(fps),
        "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "512", "-i", "pipe:0",
        "-f", "s16le", "-ar", std::to_string(rate), "-ac", "2",
        "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "512",
        "-i", "pipe:" + std::to_string(kAudioFd)};
    std::string ext = lowerExtension(outPath);
    if (ext == "mp4" || ext == "m4v" || ext == "mov" || ext == "mkv") {
        // H.264 in 4:2:0 plays everywhere; CRF 18 keeps the pixel art crisp.
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt",
                           "yuv420p", "-c:a", "aac", "-b:a", "192k"});
        if (ext != "mkv") a.insert(a.end(), {"-movflags", "+faststart"});
    }
    // Any other container gets ffmpeg's own choice of codecs for it.
    a.push_back(outPath);
    return a;
}

FfmpegVideo::FfmpegVideo(const std::string& outPath, int width, int height, int fps, int rate)
    : outPath_(outPath), frameBytes_(size_t(width) * size_t(height) * 4) {
    // A write to a pipe whose reader died must come back as an error, not kill the capture.
    std::signal(SIGPIPE, SIG_IGN);

    int videoPipe[2], audioPipe[2];
    makePipe(videoPipe);
    makePipe(audioPipe);

    std::vector<std::string> args = arguments(outPath, width, height, fps, rate);
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, videoPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, audioPipe[0], kAudioFd);
    int err = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    ::close(videoPipe[0]);
    ::close(audioPipe[0]);
    video_ = videoPipe[1];
    audio_ = audioPipe[1];
    if (err != 0) {
        pid_ = -1;
        closePipes();
        throw FatalError("cannot start ffmpeg: " + std::string(std::strerror(err)));
    }
}

FfmpegVideo::~FfmpegVideo() {
    closePipes();
    if (pid_ > 0) wait();
}

void FfmpegVideo::closePipes() {
    if (video_ >= 0) ::close(video_);
    if (audio_ >= 0) ::close(audio_);
    video_ = audio_ = -1;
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

void FfmpegVideo::writeAll(int& fd, const void* data, size_t bytes, const char* what) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0 && fd >= 0) {
        ssize_t n = ::write(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            closePipes();
            int status = pid_ > 0 ? wait() : -1;
            std::string why = WIFEXITED(status) ? "it exited with status " + std::to_string(WEXITSTATUS(status))
                                                : std::string(std::strerror(err));
            throw FatalError("ffmpeg stopped taking the " + std::string(what) + " for " + outPath_ +
                             " (" + why + "); its messages are above");
        }
        p += n;
        bytes -= size_t(n);
    }
}

void FfmpegVideo::writeAudio(const int16_t* samples, size_t count) {
    writeAll(audio_, samples, count * sizeof(int16_t), "sound");
}

void FfmpegVideo::writeFrame(const uint32_t* pixels) { writeAll(video_, pixels, frameBytes_, "pictures"); }

void FfmpegVideo::finish() {
    closePipes();
    if (pid_ <= 0) return;
    int status = wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw FatalError("ffmpeg could not write " + outPath_ +
                         (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                            : std::string(" (it was killed)")) +
                         "; its messages are above");
}

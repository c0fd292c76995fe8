/*
 * Runs a program as a child process under a controlled environment and reads back the picture,
 * video and sound files it leaves. run keeps the child's standard error in a temporary folder of
 * its own, which it removes before returning. The three format readers set their size or rate
 * fields only after the checks have passed, so a zero there tells the caller that reading failed.
 */
#include "ToolFiles.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace toolfiles {

std::string makeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so pattern ends up
    // holding the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vt-record-XXXXXX";
    if (!::mkdtemp(&pattern[0])) return "";
    return pattern;
}

void removeFolder(const std::string& folder) {
    std::error_code ignored;
    // The empty name is what makeTempFolder returns on failure. The error code keeps a failed
    // removal from throwing.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

ToolRun run(const std::string& program, const std::vector<std::string>& args, const std::string& path,
            const std::string& outFile) {
    ToolRun result;
    std::string errFolder = makeTempFolder();
    std::string errFile = errFolder + "/stderr";
    std::vector<std::string> argStore = {program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers lead into argStore, so it must be complete before they are taken and outlive
    // the spawn. The same holds for envp and envStore.
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // The show's objects live until the process ends, by design: in a sanitizer build that is
    // no leak to report.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // detect_leaks comes last so that it overrides a setting inherited from the caller.
    std::vector<std::string> envStore = {"PATH=" + path,
                                         "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0 && std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            envStore.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn takes program as a path and does not search PATH, so the replaced PATH matters
    // only to the child.
    int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err == 0) {
        int status = 0;
        // A child ended by a signal has no exit code, so status stays -1, as it does when the
        // spawn fails. Standard error is read after the wait, when it is complete.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
        result.err = readFile(errFile);
    }
    removeFolder(errFolder);
    return result;
}

std::string readFile(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

Picture readPng(const std::string& path) {
    Picture p;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_BGRA;  // the bytes of a little-endian 0xAARRGGBB word
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return p;
    // Clearing alpha lets pixels be compared directly with 0x00RRGGBB colours.
    for (uint32_t& v : pixels) v &= 0x00FFFFFF;
    p.width = int(image.width);
    p.height = int(image.height);
    p.pixels = std::move(pixels);
    return p;
}

Y4m readY4m(const std::string& path) {
    Y4m y;
    std::string bytes = readFile(path);
    size_t end = bytes.find('\n');
    if (bytes.compare(0, 10, "YUV4MPEG2 ") != 0 || end == std::string::npos) return y;
    int w = 0, h = 0;
    char rate[32] = {};
    // The header must give width, height and rate first and in this order. The limit of 31 leaves
    // room for the closing null in rate.
    if (std::sscanf(bytes.c_str(), "YUV4MPEG2 W%d H%d F%31s", &w, &h, rate) != 3) return y;
    // Chroma sizes round up for odd frames: 5 x 3 takes 15 + 2 * 3 * 2 = 27 bytes.
    size_t frameBytes = size_t(w) * size_t(h) + 2 * size_t((w + 1) / 2) * size_t((h + 1) / 2);
    for (size_t at = end + 1; at < bytes.size();) {
        // A marker with parameters or a cut-off last frame ends the parse with width still 0,
        // though frames read earlier stay in the list.
        if (bytes.compare(at, 6, "FRAME\n") != 0 || at + 6 + frameBytes > bytes.size()) return y;
        y.frames.push_back(bytes.substr(at + 6, frameBytes));
        at += 6 + frameBytes;
    }
    y.width = w;
    y.height = h;
    y.rate = rate;
    return y;
}

Wav readWav(const std::string& path) {
    Wav w;
    std::string b = readFile(path);
    // Little-endian. The cast to uint8_t stops bytes from 0x80 up being sign-extended: 44 AC reads
    // as 0xAC44, or 44100.
    auto u16 = [&b](size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The length test comes first because the others read fixed offsets within 44 bytes. An extra
    // chunk before the data, or a size field that disagrees with the file's length, is refused.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0 || u32(4) != b.size() - 8 || u32(40) != b.size() - 44)
        return w;
    w.rate = int(u32(24));
    w.channels = int(u16(22));
    w.bits = int(u16(34));
    // Counts values over all channels: a 52-byte file holds four, which is two moments of stereo.
    w.samples.resize((b.size() - 44) / 2);
    std::memcpy(w.samples.data(), b.data() + 44, w.samples.size() * 2);
    return w;
}

}  // namespace toolfiles

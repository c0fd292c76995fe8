#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Helpers of the capture tests: running the tool, reading what it wrote.
namespace toolfiles {

struct ToolRun {
    int status = -1;  // exit status, -1 when the tool did not exit normally
    std::string err;  // its standard error
};

// Runs program with args (argv[0] excluded) and the environment's PATH replaced by path;
// standard output goes to outFile, standard error is kept.
ToolRun run(const std::string& program, const std::vector<std::string>& args, const std::string& path,
            const std::string& outFile = "/dev/null");

// A fresh folder under the system's temporary folder, and its removal with all it holds.
std::string makeTempFolder();
void removeFolder(const std::string& folder);

std::string readFile(const std::string& path);
bool exists(const std::string& path);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    const uint32_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
};
// Reads a PNG through libpng; an empty picture when it cannot.
Picture readPng(const std::string& path);

struct Y4m {
    int width = 0, height = 0;
    std::string rate;                 // the F field, "30:1"
    std::vector<std::string> frames;  // each frame's planes, without its marker
    uint8_t luma(int frame, int x, int y) const {
        return uint8_t(frames[size_t(frame)][size_t(y) * size_t(width) + size_t(x)]);
    }
};
// Parses a 4:2:0 YUV4MPEG2 file; width stays 0 when the header is not one.
Y4m readY4m(const std::string& path);

struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;
};
// Parses a canonical 44-byte-header PCM WAV file; rate stays 0 when it is not one.
Wav readWav(const std::string& path);

}  // namespace toolfiles

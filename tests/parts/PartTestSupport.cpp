#include "PartTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace parttest {

namespace {

// Removes the generated tree when the test process ends.
struct TemporaryTree {
    std::string path;
    ~TemporaryTree() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

std::string findDataTree(TemporaryTree& temporary, std::string& why) {
    const std::string generator = std::string(VT_BUILD_DIR) + "/bin/vellatrox-assets";
    if (access(generator.c_str(), X_OK) == 0) {
        char pattern[] = "/tmp/vt-parts-data-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            temporary.path = pattern;
            const std::string command = "'" + generator + "' '" + temporary.path + "' > /dev/null";
            if (std::system(command.c_str()) == 0) return temporary.path;
        }
    }
    if (std::filesystem::is_directory(std::string(VT_DATA_TREE) + "/part1")) return VT_DATA_TREE;
    why = "no data tree: neither " + generator + " nor " + VT_DATA_TREE + " is there";
    return std::string();
}

// CRC-32 of PNG chunks (polynomial 0xEDB88320), over the chunk type and data.
uint32_t crc32(const std::vector<uint8_t>& bytes, size_t from) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out, start));
}

}  // namespace

// Generates the show's data once per test process and makes it the current directory, since
// the parts open their files by relative path. False, with the reason, when there is none.
bool enterDataTree(std::string* why) {
    static TemporaryTree temporary;
    static std::string reason;
    static const std::string tree = findDataTree(temporary, reason);
    if (tree.empty() || chdir(tree.c_str()) != 0) {
        *why = reason.empty() ? "cannot enter " + tree : reason;
        return false;
    }
    return true;
}

// What fn prints on standard output.
std::string standardOutputOf(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// Whether every line occurs in text in this order, with anything else between them.
testing::AssertionResult linesInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        if (at == std::string::npos)
            return testing::AssertionFailure() << "missing, or out of order: \"" << line << "\" in:\n" << text;
        at += line.size();
    }
    return testing::AssertionSuccess();
}

// Writes the bitmap as an RGB PNG under <build>/stills/ for looking at. The pixels go into
// stored (uncompressed) deflate blocks, so no compression library is needed.
void writeStill(const Bitmap& image, const std::string& name) {
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[y * image.width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + n == raw.size() ? 1 : 0);  // the last block is marked final
        zlib.insert(zlib.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        zlib.insert(zlib.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(zlib, b << 16 | a);

    std::vector<uint8_t> header;
    putBig32(header, uint32_t(image.width));
    putBig32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});

    const std::string dir = std::string(VT_BUILD_DIR) + "/stills";
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << dir << "/" << name;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace parttest

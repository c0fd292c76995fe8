#include "WavWriter.h"

#include <cerrno>
#include <cstring>

#include "core/FatalError.h"

namespace {

// RIFF sizes are 32-bit; the data chunk must leave room for the 36 header bytes before it.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void putU16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void putU32(uint8_t* p, uint32_t v) {
    putU16(p, v & 0xFFFF);
    putU16(p + 2, v >> 16);
}

// The canonical 44-byte header of a PCM WAV file with dataBytes of samples.
void header(uint8_t* h, int rate, int channels, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    putU32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putU32(h + 16, 16);  // fmt chunk size
    putU16(h + 20, 1);   // PCM
    putU16(h + 22, uint32_t(channels));
    putU32(h + 24, uint32_t(rate));
    putU32(h + 28, uint32_t(rate * channels * 2));  // bytes per second
    putU16(h + 32, uint32_t(channels * 2));         // bytes per frame
    putU16(h + 34, 16);                             // bits per sample
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, dataBytes);
}

}  // namespace

WavWriter::WavWriter(const std::string& path, int rate, int channels)
    : path_(path), file_(nullptr), rate_(rate), channels_(channels) {
    // Written beside the target and put in place by finish: a capture that fails half-way
    // leaves whatever was at the path before.
    std::string error;
    if (!output_.open(path, error)) throw FatalError(error);
    file_ = output_.stream();
    uint8_t h[44];
    header(h, rate, channels, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) fail("cannot write to it");
}

WavWriter::~WavWriter() = default;  // an unfinished file is discarded

void WavWriter::fail(const char* what) {
    std::string message = path_ + ": " + what + ": " + std::strerror(errno);
    output_.discard();
    file_ = nullptr;
    throw FatalError(message);
}

void WavWriter::write(const int16_t* samples, size_t count) {
    if (!file_ || count == 0) return;
    if (dataBytes_ + 2 * uint64_t(count) > kMaxDataBytes) {
        errno = EFBIG;
        fail("the sound is too long for a WAV file");
    }
    // WAV samples are little-endian, as int16 is on every machine this builds for.
    if (std::fwrite(samples, sizeof(int16_t), count, file_) != count) fail("cannot write to it");
    dataBytes_ += 2 * uint64_t(count);
}

void WavWriter::finish() {
    if (!file_) return;
    uint8_t h[44];
    header(h, rate_, channels_, uint32_t(dataBytes_));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h)
        fail("cannot write its header");
    file_ = nullptr;
    std::string error;
    if (!output_.commit(error)) throw FatalError(error);
}

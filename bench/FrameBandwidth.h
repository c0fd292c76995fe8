#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// The bandwidth reference of every whole-frame pass: memcpy of one 512 x 256 frame of 32-bit
// pixels, measured once per run in this process (best of several batches, so a busy moment on
// the machine does not inflate it) and shared by every benchmark that reports "x_memcpy".
namespace framebandwidth {

constexpr int kWidth = 512, kHeight = 256, kPixels = kWidth * kHeight;

inline double memcpyFrameSeconds() {
    static const double seconds = [] {
        std::vector<uint32_t> from(kPixels, 0x01020304u), to(kPixels);
        double best = 1e9;
        for (int batch = 0; batch < 40; ++batch) {
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < 50; ++k) {
                std::memcpy(to.data(), from.data(), kPixels * sizeof(uint32_t));
                benchmark::ClobberMemory();
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count() / 50);
        }
        return best;
    }();
    return seconds;
}

// Adds the counter x_memcpy: the time of one iteration divided by the time memcpy takes for
// framesPerIteration frames. With kIsIterationInvariantRate | kInvert the library computes
// elapsed / (iterations * value) itself, from the same clock as the Time column.
inline void reportAgainstMemcpy(benchmark::State& state, double framesPerIteration = 1.0) {
    state.counters["x_memcpy"] = benchmark::Counter(
        memcpyFrameSeconds() * framesPerIteration,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace framebandwidth

// The platform's per-frame and per-callback costs: presenting a frame, and rendering one audio
// callback's worth of a real module (the callback has 23 ms; the frame shares the CPU with it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DisplayDriver.h"
#include "platform/ModuleRenderer.h"

namespace {

// The shared real-world modules live beside the checkout.
std::string sharedModule(const char* name) {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/../shared/testdata/xm/" + name;
}

void BM_ModuleRenderCallbackChunk(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readMusicFile(sharedModule("zb-tnt.xm").c_str(), bytes, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto module = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    const size_t frames = 1024;
    std::vector<int16_t> out(2 * frames);
    for (auto _ : state) {
        if (module->render(out.data(), frames) < frames) module->setPosition(0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames));
}
BENCHMARK(BM_ModuleRenderCallbackChunk)->Unit(benchmark::kMicrosecond);

// show() of the 512 x 384 surface: texture upload, copy and present. SDL's dummy video driver
// keeps the measurement to the copies this program asks for.
void BM_DisplayShow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DisplayDriver display;
    display.open(512, 384, 1, 32);
    Bitmap* frame = display.frameBitmap();
    for (int i = 0; i < frame->width * frame->height; ++i) frame->pixels[i] = uint32_t(i) * 2654435761u;
    for (auto _ : state) display.show();
    display.close();
}
BENCHMARK(BM_DisplayShow)->Unit(benchmark::kMicrosecond);

}  // namespace

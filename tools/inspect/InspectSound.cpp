#include <cstdio>
#include <cstring>

#include "Inspect.h"
#include "core/DataDamage.h"
#include "platform/ModuleRenderer.h"
#include "platform/MusicFailure.h"
#include "platform/XmCheck.h"

bool inspectModule(const char* path, const std::vector<uint8_t>& bytes, Report& report) {
    // Song length and channel count sit in the fixed header after its size field at offset 60.
    if (bytes.size() < 70) return report.fail("XM header cut short");
    const int orders = bytes[64] | bytes[65] << 8;
    const int channels = bytes[68] | bytes[69] << 8;

    // Played as the device-less player plays it: once, stopping on the last row.
    std::string error;
    std::unique_ptr<ModuleRenderer> module = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    if (!module) return report.fail("the module does not load: " + error);
    // libopenmpt plays a cut module as far as it goes; the show's loader says what is missing,
    // and so does the inspector, after what libopenmpt made of it.
    const std::string shortfall = xmShortfall(bytes.data(), bytes.size());
    if (!shortfall.empty()) reportDamagedData(path, "%s", shortfall.c_str());
    reportLoadWarnings(path, module->loadLog());
    std::vector<int16_t> buffer(2 * 4096);
    long long frames = 0;
    // Two hours of music at most: a module that loops forever must not hang the inspector.
    const long long limit = 2LL * 3600 * ModuleRenderer::kRate;
    for (size_t got; frames < limit && (got = module->render(buffer.data(), 4096)) > 0;) frames += got;

    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", double(frames) / ModuleRenderer::kRate);
    report.line("format", "xm");
    report.line("orders", orders);
    report.line("channels", channels);
    report.line("duration", duration);
    return true;
}

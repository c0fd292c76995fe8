#include "platform/ModuleRenderer.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdio>

#include "core/DataPath.h"
#include "platform/XmCheck.h"

namespace {

// A module is a few hundred kilobytes; anything past this is not one we mean to play.
constexpr long kMaxMusicFileBytes = 64L << 20;

// Tracker samples are mixed with a lot of headroom; +3 dB brings the show's music close to the
// level of ordinary recordings without clipping the loudest chords.
constexpr int32_t kMasterGainMillibel = 300;

// Rendering goes in pieces shorter than the shortest row (one tick at the fastest XM tempo,
// 2.5 / 255 s = 432 frames), so the position read after each piece is never more than a piece
// behind and the last full piece before the end is always in the song's last row.
constexpr size_t kPieceFrames = 256;

}  // namespace

std::unique_ptr<ModuleRenderer> ModuleRenderer::fromMemory(const void* data, size_t size,
                                                           std::string& error) {
    int code = 0;
    const char* message = nullptr;
    // libopenmpt dithers its 16-bit output from a randomly seeded generator: without this no two
    // renderings of the soundtrack would be the same, and captures could not be compared. The
    // dither is chosen when the module is made; setting it later does not take.
    const openmpt_module_initial_ctl initial[] = {{"dither", "0"}, {nullptr, nullptr}};
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_store,
                                                                nullptr, &code, &message, initial);
    if (!module) {
        error = message && *message ? message : "not a module libopenmpt can read";
        if (message) openmpt_free_string(message);
        return nullptr;
    }
    if (message) openmpt_free_string(message);

    openmpt_module_ctl_set_text(module, "play.at_end", "stop");
    openmpt_module_set_repeat_count(module, 0);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                    kMasterGainMillibel);
    std::unique_ptr<ModuleRenderer> renderer(new ModuleRenderer(module));
    renderer->setPosition(0, 0);
    return renderer;
}

ModuleRenderer::~ModuleRenderer() {
    openmpt_module_destroy(module_);
}

size_t ModuleRenderer::render(int16_t* out, size_t frames) {
    size_t done = 0;
    while (!ended_ && done < frames) {
        size_t piece = std::min(kPieceFrames, frames - done);
        size_t got = openmpt_module_read_interleaved_stereo(module_, kRate, piece, out + 2 * done);
        done += got;
        if (got < piece) {
            // The song ended inside this piece, and libopenmpt now reports (0, 0). The piece is
            // shorter than any row, so the position kept from before it is the last row.
            ended_ = true;
            break;
        }
        order_ = openmpt_module_get_current_order(module_);
        row_ = openmpt_module_get_current_row(module_);
    }
    std::fill(out + 2 * done, out + 2 * frames, int16_t(0));
    return done;
}

void ModuleRenderer::setPosition(int order, int row) {
    openmpt_module_set_position_order_row(module_, order, row);
    ended_ = false;
    order_ = openmpt_module_get_current_order(module_);
    row_ = openmpt_module_get_current_row(module_);
}

bool readMusicFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    if (!readDataFile(path, bytes, &error, kMaxMusicFileBytes)) return false;
    if (bytes.empty()) {
        error = "it is empty";
        return false;
    }
    // libopenmpt plays what it can of a cut module without a word; the damage is worth a line.
    const std::string shortfall = xmShortfall(bytes.data(), bytes.size());
    if (!shortfall.empty()) std::fprintf(stderr, "%s: loaded with warnings: %s\n", path, shortfall.c_str());
    return true;
}

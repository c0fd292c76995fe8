#include "platform/ModuleRenderer.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdio>

#include "core/DataDamage.h"
#include "core/DataPath.h"
#include "platform/XmCheck.h"

namespace {

// Tracker samples are mixed with a lot of headroom; +3 dB brings the show's music close to the
// level of ordinary recordings without clipping the loudest chords.
constexpr int32_t kMasterGainMillibel = 300;

// Rendering goes in pieces shorter than the shortest row (one tick at the fastest XM tempo,
// 2.5 / 255 s = 432 frames), so the position read after each piece is never more than a piece
// behind and the last full piece before the end is always in the song's last row.
constexpr size_t kPieceFrames = 256;

// libopenmpt's log lines collected into a string instead of printed.
void collectLog(const char* message, void* user) {
    if (!message) return;
    std::string& log = *static_cast<std::string*>(user);
    log += message;
    log += '\n';
}

std::string takeString(const char* text) {
    if (!text) return std::string();
    std::string s(text);
    openmpt_free_string(text);
    return s;
}

}  // namespace

std::unique_ptr<ModuleRenderer> ModuleRenderer::fromMemory(const void* data, size_t size,
                                                           std::string& error) {
    int code = 0;
    const char* message = nullptr;
    // libopenmpt dithers its 16-bit output from a randomly seeded generator: without this no two
    // renderings of the soundtrack would be the same, and captures could not be compared. The
    // dither is chosen when the module is made; setting it later does not take.
    const openmpt_module_initial_ctl initial[] = {{"dither", "0"}, {nullptr, nullptr}};
    std::string log;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data, size, collectLog, &log, openmpt_error_func_store, nullptr, &code, &message, initial);
    if (!module) {
        error = message && *message ? message : "not a module libopenmpt can read";
        if (message) openmpt_free_string(message);
        return nullptr;
    }
    if (message) openmpt_free_string(message);

    openmpt_module_ctl_set_text(module, "play.at_end", "stop");
    openmpt_module_set_repeat_count(module, 0);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, kMasterGainMillibel);
    std::unique_ptr<ModuleRenderer> renderer(new ModuleRenderer(module));
    renderer->loadLog_ = std::move(log);
    renderer->setPosition(0, 0);
    return renderer;
}

ModuleRenderer::~ModuleRenderer() { openmpt_module_destroy(module_); }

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

std::string ModuleRenderer::formatType() const {
    return takeString(openmpt_module_get_metadata(module_, "type"));
}

int ModuleRenderer::channels() const { return openmpt_module_get_num_channels(module_); }
int ModuleRenderer::orders() const { return openmpt_module_get_num_orders(module_); }
int ModuleRenderer::patterns() const { return openmpt_module_get_num_patterns(module_); }
int ModuleRenderer::instruments() const { return openmpt_module_get_num_instruments(module_); }
int ModuleRenderer::samples() const { return openmpt_module_get_num_samples(module_); }
double ModuleRenderer::durationSeconds() const { return openmpt_module_get_duration_seconds(module_); }

int ModuleRenderer::orderPattern(int order) const {
    if (order < 0 || order >= orders()) return -1;
    return openmpt_module_get_order_pattern(module_, order);
}

int ModuleRenderer::patternRows(int pattern) const {
    if (pattern < 0 || pattern >= patterns()) return 0;
    return openmpt_module_get_pattern_num_rows(module_, pattern);
}

std::vector<std::string> ModuleRenderer::instrumentNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < instruments(); ++i)
        names.push_back(takeString(openmpt_module_get_instrument_name(module_, i)));
    return names;
}

ModuleRenderer::Cell ModuleRenderer::cell(int pattern, int row, int channel) const {
    Cell c;
    if (row < 0 || row >= patternRows(pattern) || channel < 0 || channel >= channels()) return c;
    auto command = [&](int which) {
        return int(openmpt_module_get_pattern_row_channel_command(module_, pattern, row, channel, which));
    };
    c.note = command(OPENMPT_MODULE_COMMAND_NOTE);
    c.instrument = command(OPENMPT_MODULE_COMMAND_INSTRUMENT);
    c.volumeEffect = command(OPENMPT_MODULE_COMMAND_VOLUMEEFFECT);
    c.volume = command(OPENMPT_MODULE_COMMAND_VOLUME);
    c.effect = command(OPENMPT_MODULE_COMMAND_EFFECT);
    c.parameter = command(OPENMPT_MODULE_COMMAND_PARAMETER);
    c.text = takeString(openmpt_module_format_pattern_row_channel(module_, pattern, row, channel, 0, 1));
    return c;
}

float ModuleRenderer::channelVu(int channel) const {
    if (channel < 0 || channel >= channels()) return 0.0f;
    return openmpt_module_get_current_channel_vu_mono(module_, channel);
}

void ModuleRenderer::setPositionSeconds(double seconds) {
    openmpt_module_set_position_seconds(module_, seconds > 0.0 ? seconds : 0.0);
    ended_ = false;
    order_ = openmpt_module_get_current_order(module_);
    row_ = openmpt_module_get_current_row(module_);
}

double ModuleRenderer::secondsOf(int order, int row) {
    double seconds = openmpt_module_set_position_order_row(module_, order, row);
    ended_ = false;
    order_ = openmpt_module_get_current_order(module_);
    row_ = openmpt_module_get_current_row(module_);
    return seconds;
}

bool readMusicFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    if (!readDataFile(path, bytes, &error, kMaxMusicFileBytes)) return false;
    if (bytes.empty()) {
        error = "it is empty";
        return false;
    }
    // libopenmpt plays what it can of a cut module without a word; the show does not.
    const std::string shortfall = xmShortfall(bytes.data(), bytes.size());
    if (!shortfall.empty()) reportDamagedData(path, "%s", shortfall.c_str());
    return true;
}

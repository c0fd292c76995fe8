#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct openmpt_module;

// One tracker module rendered by libopenmpt, with the settings both music players share:
// 44100 Hz interleaved stereo int16, played once, and at the end of the song it stops on the
// last row instead of fading out while reporting (0, 0). libopenmpt's own log is silenced:
// failures come back as text for the caller to report.
class ModuleRenderer {
public:
    static constexpr int kRate = 44100;

    // Loads a module from memory; on failure returns null and sets error to libopenmpt's reason.
    static std::unique_ptr<ModuleRenderer> fromMemory(const void* data, size_t size,
                                                      std::string& error);
    ~ModuleRenderer();

    ModuleRenderer(const ModuleRenderer&) = delete;
    ModuleRenderer& operator=(const ModuleRenderer&) = delete;

    // Renders up to frames stereo frames into out (2 * frames int16) and returns how many came
    // from the song; the rest of out is filled with silence. 0 once the song has ended.
    size_t render(int16_t* out, size_t frames);

    // The position of the last frame rendered (the start position before any rendering); after
    // the end of the song, its last row.
    int order() const { return order_; }
    int row() const { return row_; }
    void setPosition(int order, int row);

private:
    explicit ModuleRenderer(openmpt_module* module) : module_(module) {}
    openmpt_module* module_;
    int order_ = 0;
    int row_ = 0;
    bool ended_ = false;
};

// Reads a whole music file through the show's data path rules; a module cut short (which
// libopenmpt plays without a word) gets one line on standard error naming the file and what
// is missing. Returns false with a reason
// ("cannot open", "is empty", ...) when the file cannot be read.
bool readMusicFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);

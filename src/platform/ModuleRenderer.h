#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct openmpt_module;

// One tracker module rendered by libopenmpt, with the settings both music players share:
// 44100 Hz interleaved stereo int16, played once, and at the end of the song it stops on the
// last row instead of fading out while reporting (0, 0). libopenmpt's own log is kept, not
// printed: failures come back as text and warnings as the load log, for the caller to report.
// Beside the sound it tells what the module holds (orders, patterns, cells) and how loud each
// channel is, for tools and checks that look inside the music.
class ModuleRenderer {
public:
    static constexpr int kRate = 44100;

    // Loads a module from memory; on failure returns null and sets error to libopenmpt's reason.
    static std::unique_ptr<ModuleRenderer> fromMemory(const void* data, size_t size, std::string& error);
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
    // Moves to a time in the song (seconds from its start), at the start of the row playing then.
    void setPositionSeconds(double seconds);
    // Moves to (order, row) and returns its time in seconds from the start of the song.
    double secondsOf(int order, int row);

    // Everything libopenmpt logged while loading, one message a line: empty for a module it
    // reads without a complaint.
    const std::string& loadLog() const { return loadLog_; }

    // The tests and the inspector read these; the show plays the module without them.
    // The module as libopenmpt read it.
    std::string formatType() const;  // "xm", "mod", "it", ...
    int channels() const;
    int orders() const;
    int patterns() const;
    int orderPattern(int order) const;   // -1 outside the song
    int patternRows(int pattern) const;  // 0 for a pattern that does not exist
    int instruments() const;
    int samples() const;
    std::vector<std::string> instrumentNames() const;
    double durationSeconds() const;

    // One pattern cell in libopenmpt's terms: note 0 none, 1..120 from C-0 (a file's note
    // numbers may be offset: XM's C-0, its note 1, is 13 here), 254 note cut, 255 key off;
    // instrument 0 none; volume the volume column's value; effect and parameter as libopenmpt
    // numbers them. text is the cell as a tracker shows it for the module's format
    // ("C-5 01 v64 308"). Outside the module every field is 0 and text is empty.
    struct Cell {
        int note = 0, instrument = 0, volumeEffect = 0, volume = 0, effect = 0, parameter = 0;
        std::string text;
    };
    Cell cell(int pattern, int row, int channel) const;

    // How loud a channel sounded at the last frame rendered, 0 (silent) to about 1 (full
    // scale); 0 for a channel that does not exist.
    float channelVu(int channel) const;

private:
    explicit ModuleRenderer(openmpt_module* module) : module_(module) {}
    openmpt_module* module_;
    std::string loadLog_;
    int order_ = 0;
    int row_ = 0;
    bool ended_ = false;
};

// Reads a whole music file through the show's data path rules; a module cut short (which
// libopenmpt plays without a word) is reported as damaged data (core/DataDamage.h), naming the
// file and what is missing. Returns false with a reason
// ("cannot open", "is empty", ...) when the file cannot be read.
bool readMusicFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);

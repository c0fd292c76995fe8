#include "assets/music/Tune.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "assets/music/Instruments.h"
#include "assets/music/ShowTiming.h"

namespace music {
namespace {

// ---- Pitches -------------------------------------------------------------------------------

enum PitchClass { C, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

// Tracker note number: C-0 is 1, twelve per octave.
constexpr uint8_t note(PitchClass p, int octave) { return uint8_t(octave * 12 + p + 1); }

// ---- Harmony -------------------------------------------------------------------------------

// A chord as the band plays it: a bass root in the low register and a close three-note
// voicing for the pad, chosen so neighbouring chords share tones and the pad moves little.
struct Chord {
    uint8_t root;
    std::array<uint8_t, 3> voicing;
};

const Chord kAm{note(A, 1), {note(A, 3), note(C, 4), note(E, 4)}};
const Chord kF{note(F, 1), {note(A, 3), note(C, 4), note(F, 4)}};
const Chord kC{note(C, 2), {note(G, 3), note(C, 4), note(E, 4)}};
const Chord kG{note(G, 1), {note(G, 3), note(B, 3), note(D, 4)}};
const Chord kDm{note(D, 2), {note(A, 3), note(D, 4), note(F, 4)}};
const Chord kE{note(E, 1), {note(Gs, 3), note(B, 3), note(E, 4)}};
// Seventh chords of the breakdown: the same pad voicings over a falling bass.
const Chord kFmaj7{note(F, 1), {note(A, 3), note(C, 4), note(E, 4)}};
const Chord kEm7{note(E, 1), {note(G, 3), note(B, 3), note(D, 4)}};
const Chord kDm7{note(D, 2), {note(A, 3), note(C, 4), note(F, 4)}};
const Chord kAm7{note(A, 1), {note(G, 3), note(C, 4), note(E, 4)}};

using Progression = std::array<Chord, 4>;  // one chord a bar, four bars a pattern
const Progression kVerse{kAm, kF, kC, kG};
const Progression kAnswer{kDm, kAm, kF, kE};
const Progression kDrift{kFmaj7, kEm7, kDm7, kAm7};
// The last bars: up through F and G to the home chord, which then rings.
const Progression kCadence{kF, kG, kAm, kAm};

// ---- Melodies ------------------------------------------------------------------------------

struct MelodyNote {
    int row, length;
    uint8_t pitch;
};
using Melody = std::vector<MelodyNote>;

// The theme, over the verse: it comes back in every part that has a tune.
const Melody kTheme = {
    {0, 6, note(E, 5)},  {6, 2, note(D, 5)},  {8, 4, note(C, 5)},   {12, 2, note(B, 4)}, {14, 2, note(C, 5)},
    {16, 8, note(A, 4)}, {24, 4, note(C, 5)}, {28, 4, note(F, 5)},
    {32, 6, note(E, 5)}, {38, 2, note(G, 5)}, {40, 4, note(E, 5)},  {44, 2, note(D, 5)}, {46, 2, note(C, 5)},
    {48, 12, note(D, 5)}, {60, 4, note(B, 4)},
};
// Its answer over the second progression, ending on the leading tone to pull back to A.
const Melody kReply = {
    {0, 6, note(F, 5)},  {6, 2, note(E, 5)},  {8, 4, note(D, 5)},   {12, 4, note(A, 4)},
    {16, 6, note(C, 5)}, {22, 2, note(B, 4)}, {24, 4, note(A, 4)},  {28, 4, note(E, 5)},
    {32, 4, note(F, 5)}, {36, 4, note(E, 5)}, {40, 4, note(D, 5)},  {44, 4, note(C, 5)},
    {48, 8, note(B, 4)}, {56, 4, note(Gs, 4)}, {60, 4, note(B, 4)},
};
// Long notes for the breakdown: the sevenths and ninths of the drifting chords.
const Melody kDriftLine = {
    {0, 12, note(E, 5)}, {12, 4, note(C, 5)}, {16, 12, note(D, 5)}, {28, 4, note(B, 4)},
    {32, 12, note(C, 5)}, {44, 4, note(A, 4)}, {48, 8, note(B, 4)},  {56, 8, note(C, 5)},
};

// ---- Arrangement ---------------------------------------------------------------------------

// Stereo placement per channel (0 left .. 255 right), set with every note.
constexpr std::array<uint8_t, kChannels> kPan = {0x80, 0x78, 0xA0, 0x64, 0x80, 0x50, 0x80, 0xB0, 0x5C, 0x74, 0xAC, 0x80};

enum class Drums { None, Hats, Groove, Full, HalfTime };
enum class Bass { None, Held, Eighths, Driving, HalfTime };
enum class Arp { None, Eighths, Sixteenths };
enum class Ending { None, Fill, Roll, Sweep, FillAndSweep, Thin };

struct Section {
    const Progression* chords;
    int padVolume;
    Arp arp; int arpVolume;
    Bass bass; int bassVolume;
    Drums drums;
    const Melody* melody; int melodyShift; int leadVolume; bool echo;
    Ending ending;
    bool crash;  // a crash cymbal on the downbeat
};

// One row per song position. The parts of the show are noted on the right.
const std::array<Section, kSongOrders> kSections = {{
    // chords     pad  arp               bass                 drums            melody       shift lead echo ending                crash
    {&kVerse,     34, Arp::Eighths,    18, Bass::None,     0, Drums::None,     nullptr,     0,  0, false, Ending::None,         false},  // 0 title
    {&kVerse,     38, Arp::Eighths,    24, Bass::Held,    36, Drums::None,     nullptr,     0,  0, false, Ending::None,         false},
    {&kAnswer,    40, Arp::Sixteenths, 22, Bass::Held,    40, Drums::Hats,     nullptr,     0,  0, false, Ending::None,         false},
    {&kVerse,     40, Arp::Sixteenths, 26, Bass::Held,    44, Drums::Hats,     nullptr,     0,  0, false, Ending::None,         false},  // letters land
    {&kAnswer,    42, Arp::Sixteenths, 30, Bass::Eighths, 40, Drums::Hats,     nullptr,     0,  0, false, Ending::Roll,         false},
    {&kVerse,     36, Arp::Sixteenths, 24, Bass::Eighths, 48, Drums::Groove,   nullptr,     0,  0, false, Ending::None,         true},   // 5 crater
    {&kVerse,     34, Arp::Sixteenths, 22, Bass::Eighths, 48, Drums::Groove,   &kTheme,     0, 55, false, Ending::None,         true},
    {&kAnswer,    34, Arp::Sixteenths, 22, Bass::Eighths, 48, Drums::Groove,   &kReply,     0, 55, false, Ending::Fill,         false},
    {&kVerse,     34, Arp::Sixteenths, 22, Bass::Eighths, 48, Drums::Groove,   &kTheme,     0, 55, true,  Ending::FillAndSweep, true},
    {&kAnswer,    34, Arp::Sixteenths, 22, Bass::Eighths, 48, Drums::Groove,   &kReply,     0, 55, true,  Ending::Fill,         true},
    {&kDrift,     36, Arp::Sixteenths, 24, Bass::Eighths, 48, Drums::Groove,   &kDriftLine, 0, 50, true,  Ending::FillAndSweep, false},
    {&kVerse,     34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kTheme,     0, 60, true,  Ending::None,         true},   // 11 particles
    {&kAnswer,    34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kReply,     0, 60, true,  Ending::Fill,         true},
    {&kVerse,     34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kTheme,     0, 60, true,  Ending::None,         true},
    {&kAnswer,    34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kReply,     0, 60, true,  Ending::Fill,         true},
    {&kVerse,     34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kTheme,    12, 55, true,  Ending::None,         true},
    {&kAnswer,    36, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kReply,    12, 55, true,  Ending::Thin,         true},
    {&kDrift,     44, Arp::Eighths,    26, Bass::Held,    40, Drums::Hats,     nullptr,     0,  0, false, Ending::None,         false},  // 17 greetings
    {&kDrift,     44, Arp::Sixteenths, 24, Bass::Held,    40, Drums::Hats,     &kDriftLine, 0, 45, true,  Ending::None,         false},
    {&kDrift,     44, Arp::Sixteenths, 24, Bass::HalfTime,40, Drums::Hats,     nullptr,     0,  0, false, Ending::None,         false},
    {&kAnswer,    42, Arp::Sixteenths, 24, Bass::HalfTime,40, Drums::Hats,     &kReply,   -12, 45, true,  Ending::Sweep,        false},
    {&kVerse,     38, Arp::Eighths,    22, Bass::HalfTime,44, Drums::HalfTime, &kTheme,   -12, 50, true,  Ending::None,         true},   // 21 credits
    {&kAnswer,    38, Arp::Eighths,    22, Bass::HalfTime,44, Drums::HalfTime, &kReply,   -12, 50, true,  Ending::None,         false},
    {&kDrift,     40, Arp::Sixteenths, 22, Bass::HalfTime,44, Drums::HalfTime, &kDriftLine, 0, 50, true,  Ending::None,         false},
    {&kVerse,     38, Arp::Sixteenths, 22, Bass::HalfTime,44, Drums::HalfTime, &kTheme,     0, 50, true,  Ending::None,         false},
    {&kAnswer,    38, Arp::Sixteenths, 22, Bass::Eighths, 44, Drums::HalfTime, &kReply,     0, 50, true,  Ending::FillAndSweep, false},
    {&kVerse,     34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kTheme,     0, 60, true,  Ending::None,         true},   // 26 object
    {&kAnswer,    34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kReply,     0, 60, true,  Ending::Fill,         true},
    {&kVerse,     34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kTheme,    12, 55, true,  Ending::None,         true},
    {&kAnswer,    34, Arp::Sixteenths, 26, Bass::Driving, 52, Drums::Full,     &kReply,    12, 55, true,  Ending::Fill,         false},
    {&kVerse,     38, Arp::Sixteenths, 22, Bass::Eighths, 44, Drums::Groove,   &kTheme,     0, 50, true,  Ending::None,         true},   // 30 ending
    {&kDrift,     40, Arp::Eighths,    20, Bass::Held,    40, Drums::None,     &kDriftLine, 0, 42, true,  Ending::None,         false},
    {&kCadence,   40, Arp::Eighths,    18, Bass::Held,    40, Drums::None,     nullptr,     0,  0, false, Ending::None,         false},
}};

// The home chord arrives on the last pattern's third bar with a last crash, and is released a
// bar later, leaving the envelopes time to fade before the song ends.
constexpr int kFinalChordRow = 32;
constexpr int kFinalReleaseRow = 40;

// ---- Writing cells -------------------------------------------------------------------------

class PatternWriter {
public:
    explicit PatternWriter(XmPattern& p) : p_(p) {}

    // A note with its instrument and volume; the channel's stereo place goes with it.
    void play(int row, int channel, uint8_t pitch, uint8_t instrument, int volume)
    {
        if (row < 0 || row >= p_.rows) return;
        XmCell& c = p_.at(row, channel);
        c.note = pitch;
        c.instrument = instrument;
        c.volume = uint8_t(0x10 + std::clamp(volume, 0, 64));
        c.effect = 0x08;  // set panning
        c.param = kPan[size_t(channel)];
    }
    void hit(int row, int channel, uint8_t instrument, int volume) { play(row, channel, kNaturalNote, instrument, volume); }
    void release(int row, int channel)
    {
        if (row < 0 || row >= p_.rows) return;
        p_.at(row, channel) = XmCell{};
        p_.at(row, channel).note = kXmKeyOff;
    }
    void clear(int row, int channel)
    {
        if (row >= 0 && row < p_.rows) p_.at(row, channel) = XmCell{};
    }

private:
    XmPattern& p_;
};

// ---- Parts of the band ---------------------------------------------------------------------

void writePad(PatternWriter& w, const Section& s, const Section* previous)
{
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& chord = (*s.chords)[size_t(bar)];
        const Chord* before = bar > 0 ? &(*s.chords)[size_t(bar - 1)] : previous ? &(*previous->chords)[3] : nullptr;
        for (int v = 0; v < 3; ++v) {
            // A tone the last chord already held keeps sounding: the pad swells, never stutters.
            if (before && before->voicing[size_t(v)] == chord.voicing[size_t(v)]) continue;
            w.play(bar * 16, kPadChannel + v, chord.voicing[size_t(v)], kPad, s.padVolume);
        }
    }
}

void writeArp(PatternWriter& w, const Section& s)
{
    if (s.arp == Arp::None) return;
    const int step = s.arp == Arp::Sixteenths ? 1 : 2;
    for (int row = 0; row < kRowsPerPattern; row += step) {
        const Chord& chord = (*s.chords)[size_t(row / 16)];
        const std::array<uint8_t, 4> tones = {uint8_t(chord.voicing[0] + 12), uint8_t(chord.voicing[1] + 12),
                                               uint8_t(chord.voicing[2] + 12), uint8_t(chord.voicing[0] + 24)};
        // Sixteenths climb through the chord once a beat; eighths rise and fall across a bar.
        static const int kRise[4] = {0, 1, 2, 3};
        static const int kWave[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        const int i = step == 1 ? kRise[row % 4] : kWave[(row / 2) % 8];
        const int accent = row % 4 == 0 ? 8 : 0;
        w.play(row, kArpChannel, tones[size_t(i)], kArp, s.arpVolume + accent);
    }
}

void writeBass(PatternWriter& w, const Section& s, const Section* next)
{
    struct Step { int row, interval, volume; };
    static const std::vector<Step> kHeld = {{0, 0, 0}};
    static const std::vector<Step> kEighths = {{0, 0, 0}, {2, 0, -10}, {4, 12, -4}, {6, 0, -10}, {8, 0, 0}, {10, 12, -6}, {12, 0, -4}};
    static const std::vector<Step> kDriving = {{0, 0, 0}, {3, 0, -14}, {4, 12, -4}, {6, 0, -8}, {8, 0, 0}, {10, 12, -6}, {11, 0, -14}, {12, 7, -4}, {14, 12, -6}};
    static const std::vector<Step> kHalf = {{0, 0, 0}, {10, 0, -8}, {12, 7, -8}};
    const std::vector<Step>* steps = nullptr;
    switch (s.bass) {
    case Bass::None: return;
    case Bass::Held: steps = &kHeld; break;
    case Bass::Eighths: steps = &kEighths; break;
    case Bass::Driving: steps = &kDriving; break;
    case Bass::HalfTime: steps = &kHalf; break;
    }
    for (int bar = 0; bar < 4; ++bar) {
        const uint8_t root = (*s.chords)[size_t(bar)].root;
        for (const Step& st : *steps) w.play(bar * 16 + st.row, kBassChannel, uint8_t(root + st.interval), kBass, s.bassVolume + st.volume);
        // The eighth-note line steps into the next bar's root a half-beat early.
        if (s.bass == Bass::Eighths) {
            const Chord* following = bar < 3 ? &(*s.chords)[size_t(bar + 1)] : next ? &(*next->chords)[0] : nullptr;
            if (following) w.play(bar * 16 + 14, kBassChannel, following->root, kBass, s.bassVolume - 6);
        }
    }
}

// The echo repeats the line a dotted eighth later, quieter, from the other side.
constexpr int kEchoDelay = 3;

void writeMelody(PatternWriter& w, const Section& s, const Section* previous)
{
    // A line that ran to the end of the last pattern stops where nothing takes over from it.
    if (previous && previous->melody && (!s.melody || s.melody->front().row != 0)) w.release(0, kLeadChannel);
    if (previous && previous->echo && !(s.melody && s.echo)) w.release(kEchoDelay, kEchoChannel);
    if (!s.melody) return;
    const Melody& m = *s.melody;
    for (size_t i = 0; i < m.size(); ++i) {
        const MelodyNote& n = m[i];
        const uint8_t pitch = uint8_t(n.pitch + s.melodyShift);
        const int end = n.row + n.length;
        const bool legato = i + 1 < m.size() && m[i + 1].row == end;
        w.play(n.row, kLeadChannel, pitch, kLead, s.leadVolume);
        if (!legato) w.release(end, kLeadChannel);
        if (s.echo) {
            w.play(n.row + kEchoDelay, kEchoChannel, pitch, kLead, s.leadVolume * 9 / 20);
            if (!legato) w.release(end + kEchoDelay, kEchoChannel);
        }
    }
}

// answering: the answer half of a phrase, whose beat gets busier (ghost notes, an extra kick)
// so the groove breathes across the phrase instead of looping.
void writeDrums(PatternWriter& w, Drums style, bool answering)
{
    for (int bar = 0; bar < 4; ++bar) {
        const int r = bar * 16;
        switch (style) {
        case Drums::None: break;
        case Drums::Hats:
            for (int b = 0; b < 16; b += 2) w.hit(r + b, kHatChannel, kClosedHat, b % 4 == 2 ? 24 : 14);
            break;
        case Drums::Groove:
            for (int b = 0; b < 16; b += 4) w.hit(r + b, kKickChannel, kKick, 54);
            if (bar == 3) w.hit(r + 14, kKickChannel, kKick, 40);
            w.hit(r + 4, kSnareChannel, kSnare, 58);
            w.hit(r + 12, kSnareChannel, kSnare, 58);
            for (int b = 0; b < 16; b += 2) w.hit(r + b, kHatChannel, kClosedHat, b % 4 == 2 ? 40 : 22);
            if (bar % 2 == 1) w.hit(r + 14, kHatChannel, kOpenHat, 30);
            if (answering) {
                w.hit(r + 7, kSnareChannel, kSnare, 14);
                if (bar == 1) w.hit(r + 10, kKickChannel, kKick, 40);
            }
            break;
        case Drums::Full:
            for (int b = 0; b < 16; b += 4) w.hit(r + b, kKickChannel, kKick, 58);
            if (bar % 2 == 1) w.hit(r + 10, kKickChannel, kKick, 36);
            w.hit(r + 4, kSnareChannel, kSnare, 64);
            w.hit(r + 12, kSnareChannel, kSnare, 64);
            if (bar % 2 == 0) w.hit(r + 15, kSnareChannel, kSnare, 18);
            for (int b = 0; b < 16; ++b) {
                if (b % 4 == 2) w.hit(r + b, kHatChannel, kOpenHat, 30);
                else w.hit(r + b, kHatChannel, kClosedHat, b % 2 == 0 ? 30 : 20);
            }
            if (answering) {
                w.hit(r + 11, kSnareChannel, kSnare, 16);
                if (bar == 2) w.play(r + 14, kPercChannel, note(A, 3), kTom, 36);
            }
            break;
        case Drums::HalfTime:
            w.hit(r, kKickChannel, kKick, 56);
            w.hit(r + 10, kKickChannel, kKick, 40);
            w.hit(r + 8, kSnareChannel, kSnare, 54);
            for (int b = 0; b < 16; b += 2) w.hit(r + b, kHatChannel, kClosedHat, b % 4 == 2 ? 26 : 16);
            if (bar == 3) w.hit(r + 14, kHatChannel, kOpenHat, 26);
            if (answering && bar % 2 == 1) w.hit(r + 3, kKickChannel, kKick, 30);
            break;
        }
    }
}

void clearRows(PatternWriter& w, int from, int to, std::initializer_list<int> channels)
{
    for (int row = from; row < to; ++row)
        for (int ch : channels) w.clear(row, ch);
}

// The last half bar becomes a run down the toms under a snare crescendo.
void writeFill(PatternWriter& w)
{
    clearRows(w, 56, 64, {kKickChannel, kSnareChannel, kHatChannel, kPercChannel});
    static const uint8_t kToms[4] = {note(A, 4), note(F, 4), note(D, 4), note(A, 3)};
    for (int i = 0; i < 8; ++i) {
        const int row = 56 + i;
        if (i % 2 == 0) w.play(row, kPercChannel, kToms[i / 2], kTom, 44 + 2 * i);
        w.hit(row, kSnareChannel, kSnare, 24 + 5 * i);
    }
    w.hit(56, kKickChannel, kKick, 56);
    w.hit(60, kKickChannel, kKick, 56);
}

// Two bars of snare getting faster and louder over a four-to-the-floor kick: the intro's lift
// into the first groove.
void writeRoll(PatternWriter& w)
{
    for (int row = 32; row < 64; row += 4) w.hit(row, kKickChannel, kKick, 40 + (row - 32) / 2);
    for (int row = 32; row < 48; row += 2) w.hit(row, kSnareChannel, kSnare, 20 + (row - 32));
    for (int row = 48; row < 64; ++row) w.hit(row, kSnareChannel, kSnare, 32 + 2 * (row - 48));
}

// The riser lasts 2.6 s, 22 rows: started this far ahead it peaks on the downbeat.
constexpr int kSweepRows = 22;
constexpr int kSweepStartRow = kRowsPerPattern - kSweepRows;

void writeCrash(PatternWriter& w, int row, int volume)
{
    w.hit(row, kFxChannel, kCrash, volume);
    w.hit(row, kKickChannel, kKick, 64);
}

// A drum accent for the knot's swell: tom and snare together, open hat over them.
void writeAccent(PatternWriter& w, int row)
{
    w.play(row, kPercChannel, note(D, 4), kTom, 60);
    w.hit(row, kSnareChannel, kSnare, 64);
    w.hit(row, kHatChannel, kOpenHat, 40);
}

// A riser that peaks on (targetOrder, targetRow), written into whichever pattern it starts in.
void writeRiserInto(PatternWriter& w, int order, int targetOrder, int targetRow, int volume)
{
    const int start = targetOrder * kRowsPerPattern + targetRow - kSweepRows;
    if (start >= 0 && start / kRowsPerPattern == order) w.hit(start % kRowsPerPattern, kFxChannel, kSweep, volume);
}

// The title's letters fly in from about 21.9 s, land in a row at 25.0 s (pattern 3, row 16)
// and bounce back to it every 1.4 s, each bounce smaller: a riser as they come, a crash as they
// land, and softer hits on the next two landings (rows 28 and 40).
constexpr int kLetterOrder = 3;
constexpr int kLetterLandingRows[] = {16, 28, 40};

void writeLetterHits(PatternWriter& w, int order)
{
    writeRiserInto(w, order, kLetterOrder, kLetterLandingRows[0], 48);
    if (order != kLetterOrder) return;
    for (int i = 0; i < 3; ++i) {
        const int row = kLetterLandingRows[i];
        w.hit(row, kKickChannel, kKick, 64 - 10 * i);
        w.play(row, kPercChannel, note(i == 0 ? A : D, 3), kTom, 60 - 10 * i);
    }
    w.hit(kLetterLandingRows[0], kFxChannel, kCrash, 60);
}

void writeSyncHits(PatternWriter& w, int order)
{
    for (const SyncEvent& e : particleEvents()) {
        if (e.order != order) continue;
        const std::string action = e.action;
        if (action == "FLASHWHITE") writeCrash(w, e.row, 64);
        else if (action == "BIGGERTORUS") writeAccent(w, e.row);
    }
    // A crater event inside a pattern gets a crash of its own, with a riser before it; events
    // on a downbeat already have the section's crash.
    for (const SyncEvent& e : craterEvents()) {
        if (e.row == 0) continue;
        writeRiserInto(w, order, e.order, e.row, 40);
        if (e.order == order) writeCrash(w, e.row, 56);
    }
}

void writeFinale(PatternWriter& w)
{
    writeCrash(w, kFinalChordRow, 48);
    w.play(kFinalChordRow, kLeadChannel, note(A, 4), kLead, 36);
    w.play(kFinalChordRow, kEchoChannel, note(E, 5), kLead, 16);
    w.play(kFinalChordRow, kPercChannel, note(A, 3), kTom, 48);
    // After the release nothing plays again: the arpeggio and the bass stop with the chord.
    for (int ch = 0; ch < kChannels; ++ch) {
        if (ch == kFxChannel) continue;
        clearRows(w, kFinalReleaseRow, kRowsPerPattern, {ch});
        w.release(kFinalReleaseRow, ch);
    }
}

XmPattern composePattern(int order)
{
    XmPattern pattern(kRowsPerPattern, kChannels);
    PatternWriter w(pattern);
    const Section& s = kSections[size_t(order)];
    const Section* previous = order > 0 ? &kSections[size_t(order - 1)] : nullptr;
    const Section* next = order + 1 < kSongOrders ? &kSections[size_t(order + 1)] : nullptr;

    writePad(w, s, previous);
    writeArp(w, s);
    writeBass(w, s, next);
    writeMelody(w, s, previous);
    writeDrums(w, s.drums, s.chords == &kAnswer);
    if (s.ending == Ending::Fill || s.ending == Ending::FillAndSweep) writeFill(w);
    if (s.ending == Ending::Roll) writeRoll(w);
    // The picture fades to black over the second half: the beat leaves with it, the hats stay.
    if (s.ending == Ending::Thin) clearRows(w, 32, kRowsPerPattern, {kKickChannel, kSnareChannel, kPercChannel});
    if (s.ending == Ending::Sweep || s.ending == Ending::FillAndSweep || s.ending == Ending::Roll)
        w.hit(kSweepStartRow, kFxChannel, kSweep, 44);
    if (s.crash) writeCrash(w, 0, 56);
    writeLetterHits(w, order);
    writeSyncHits(w, order);
    if (order == kSongOrders - 1) writeFinale(w);
    return pattern;
}

}  // namespace

XmModule composeTune()
{
    XmModule m;
    m.name = "vellatrox";
    m.channels = kChannels;
    m.tempo = kTicksPerRow;
    m.bpm = kBeatsPerMinute;
    m.instruments = makeInstruments();
    for (int order = 0; order < kSongOrders; ++order) {
        m.patterns.push_back(composePattern(order));
        m.orders.push_back(uint8_t(order));
    }
    return m;
}

}  // namespace music

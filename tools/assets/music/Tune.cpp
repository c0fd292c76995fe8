#include "assets/music/Tune.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/music/Instruments.h"
#include "assets/music/ShowTiming.h"

namespace music {
namespace {

// ---- Pitches -------------------------------------------------------------------------------

enum PitchClass { C, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

// Tracker note number: C-0 is 1, twelve per octave.
constexpr uint8_t note(PitchClass p, int octave) { return uint8_t(octave * 12 + p + 1); }

constexpr int kSongRows = kSongOrders * kRowsPerPattern;
constexpr int kBarRows = 16;

// XM effect numbers used here.
constexpr uint8_t kFxArpeggio = 0x0;
constexpr uint8_t kFxTonePorta = 0x3;
constexpr uint8_t kFxVibrato = 0x4;
// The deepest written vibrato: about a quarter of a semitone either way.
constexpr int kVibratoDepth = 2;
constexpr uint8_t kFxPan = 0x8;
constexpr uint8_t kFxSampleOffset = 0x9;
constexpr uint8_t kFxVolumeSlide = 0xA;
constexpr uint8_t kFxExtended = 0xE;
constexpr uint8_t kFxGlobalVolume = 0x10;
constexpr uint8_t kExtRetrigger = 0x90;
constexpr uint8_t kExtNoteDelay = 0xD0;
// Volume-column commands.
constexpr uint8_t kVolSlideDown = 0x60;
constexpr uint8_t kVolSlideUp = 0x70;
constexpr uint8_t kFineVolDown = 0x80;

// A small deterministic hash: the humanised details (velocities, which bar gets which
// variation) are chosen from the position, so every run writes the same bytes.
uint32_t hash(uint32_t a, uint32_t b = 0) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
int jitter(int row, int channel, int amount) {
    return int(hash(uint32_t(row), uint32_t(channel)) % uint32_t(2 * amount + 1)) - amount;
}

// ---- Harmony -------------------------------------------------------------------------------

// A chord as the band plays it: the bass note (the root, or another chord tone for an
// inversion) and a close three-note voicing for the pad.
struct Chord {
    uint8_t bass;
    std::array<uint8_t, 3> voicing;
};

// Chords of A minor, voiced so that neighbours share tones and the pad moves little.
const Chord kAm{note(A, 1), {note(A, 3), note(C, 4), note(E, 4)}};
const Chord kAmOverG{note(G, 1), {note(A, 3), note(C, 4), note(E, 4)}};
const Chord kAmOverC{note(C, 2), {note(A, 3), note(C, 4), note(E, 4)}};
const Chord kA7OverCs{note(Cs, 2), {note(G, 3), note(A, 3), note(E, 4)}};
const Chord kF{note(F, 1), {note(A, 3), note(C, 4), note(F, 4)}};
const Chord kFmaj7{note(F, 1), {note(A, 3), note(C, 4), note(E, 4)}};
const Chord kC{note(C, 2), {note(G, 3), note(C, 4), note(E, 4)}};
const Chord kCOverE{note(E, 1), {note(G, 3), note(C, 4), note(E, 4)}};
const Chord kCmaj7{note(C, 2), {note(G, 3), note(B, 3), note(E, 4)}};
const Chord kG{note(G, 1), {note(G, 3), note(B, 3), note(D, 4)}};
const Chord kGOverB{note(B, 1), {note(G, 3), note(B, 3), note(D, 4)}};
const Chord kG7{note(G, 1), {note(F, 3), note(B, 3), note(D, 4)}};
const Chord kDm{note(D, 2), {note(A, 3), note(D, 4), note(F, 4)}};
const Chord kDmOverC{note(C, 2), {note(A, 3), note(D, 4), note(F, 4)}};
const Chord kDmOverF{note(F, 1), {note(A, 3), note(D, 4), note(F, 4)}};
const Chord kDm7{note(D, 2), {note(A, 3), note(C, 4), note(F, 4)}};
const Chord kE{note(E, 1), {note(Gs, 3), note(B, 3), note(E, 4)}};
const Chord kE7{note(E, 1), {note(Gs, 3), note(B, 3), note(D, 4)}};
const Chord kEsus4{note(E, 1), {note(A, 3), note(B, 3), note(E, 4)}};
const Chord kEm7{note(E, 1), {note(G, 3), note(B, 3), note(D, 4)}};
const Chord kA7{note(A, 1), {note(G, 3), note(Cs, 4), note(E, 4)}};
const Chord kAm7{note(A, 1), {note(G, 3), note(C, 4), note(E, 4)}};
const Chord kEm{note(E, 1), {note(G, 3), note(B, 3), note(E, 4)}};
// Borrowed chords for the chorus: the subdominant's major from the parallel major, and the
// flattened second (the Neapolitan) that leans on the dominant.
const Chord kD{note(D, 2), {note(A, 3), note(D, 4), note(Fs, 4)}};
const Chord kBb{note(As, 1), {note(As, 3), note(D, 4), note(F, 4)}};

struct Change {
    int row;
    Chord chord;
};
using Harmony = std::vector<Change>;

const Harmony kVerse{{0, kAm}, {16, kF}, {32, kC}, {48, kG}};
// Passing bass notes and inversions: the bass walks down A G F E under the same colours.
const Harmony kVerseWalk{{0, kAm}, {8, kAmOverG}, {16, kFmaj7}, {32, kCOverE},
                         {40, kC}, {48, kDm7},    {56, kG}};
// The chorus: two chords a bar, climbing from the sixth through the seventh, and a borrowed
// chord before the dominant in each half's last bar: D major (from the parallel major) and, in
// the answer, the Neapolitan B flat.
const Harmony kChorus{{0, kF}, {8, kG}, {16, kEm}, {24, kAm}, {32, kF}, {40, kG}, {48, kD}, {56, kE}};
const Harmony kChorusAnswer{{0, kF}, {8, kG}, {16, kEm}, {24, kAm}, {32, kDm}, {40, kG}, {48, kBb}, {56, kE7}};
// The theme's return in the particle scenes: its third bar over the tonic's seventh chord, not
// the relative major.
const Harmony kVerseTonic{{0, kAm}, {16, kF}, {32, kAm7}, {48, kG}};
const Harmony kVerseLift{{0, kAm}, {16, kF}, {24, kDmOverF}, {32, kC}, {40, kGOverB}, {48, kE7}};
const Harmony kAnswer{{0, kDm}, {16, kAm}, {32, kF}, {48, kE}};
// A7 is the dominant of D minor: the answer leans into its own first chord.
const Harmony kAnswerTurn{{0, kDm},  {8, kDmOverC}, {16, kAmOverC}, {24, kA7OverCs},
                          {32, kDm}, {40, kF},      {48, kE},       {56, kE7}};
const Harmony kAnswerSus{{0, kDm}, {16, kAm}, {32, kF}, {40, kDmOverF}, {48, kEsus4}, {56, kE}};
const Harmony kDrift{{0, kFmaj7}, {16, kEm7}, {32, kDm7}, {48, kAm7}};
// Round the circle of fifths: every second chord is the dominant of the next.
const Harmony kDriftCircle{{0, kFmaj7}, {16, kEm7},   {24, kA7}, {32, kDm7},
                           {40, kG7},   {48, kCmaj7}, {56, kE7}};
// The home chord, held for the whole last pattern.
const Harmony kHome{{0, kAm}};
// The credits turn to the relative major: C through its mediant and subdominant to G, and an
// answer round the fifths that comes to rest on C before the circle leads back to A minor.
const Harmony kBright{{0, kC}, {16, kEm7}, {32, kFmaj7}, {48, kG}};
const Harmony kBrightAnswer{{0, kAm7}, {16, kDm7}, {32, kG7}, {48, kCmaj7}};
// The environment object's section, written in A minor and played a tone higher (B minor).
const Harmony kAnthem{{0, kAm}, {16, kF}, {32, kDm}, {48, kE}};
const Harmony kAnthemAnswer{{0, kF}, {16, kG}, {32, kEm7}, {40, kA7}, {48, kDm}, {56, kE}};

const Chord& chordAt(const Harmony& h, int row) {
    const Chord* c = &h.front().chord;
    for (const Change& ch : h)
        if (ch.row <= row) c = &ch.chord;
    return *c;
}
bool changesAt(const Harmony& h, int row) {
    for (const Change& ch : h)
        if (ch.row == row) return true;
    return false;
}

// ---- Melodies ------------------------------------------------------------------------------

struct MelodyNote {
    int row, length;
    uint8_t pitch;
};
using Melody = std::vector<MelodyNote>;

// The theme, over the verse: it comes back in every part that has a tune. Its cell is a leap
// of a sixth pushed off the beat (an eighth, then a note held across the second beat) and a
// fall through the chord with a breath before the pickup. The first bar comes back note for
// note in every part that has the theme; the bars after it develop the cell instead of
// repeating it.
const Melody kTheme = {
    {0, 2, note(C, 5)},  {2, 4, note(A, 5)},  {6, 2, note(G, 5)},  {8, 4, note(E, 5)},  {14, 2, note(C, 5)},
    // sequenced down a third over the sixth's chord
    {16, 2, note(A, 4)}, {18, 4, note(F, 5)}, {22, 2, note(E, 5)}, {24, 4, note(C, 5)}, {30, 2, note(A, 4)},
    // the leap now lands on the second beat, and the fourth is held over the third beat before
    // it falls to the chord's third
    {34, 2, note(B, 4)}, {36, 2, note(G, 5)}, {38, 4, note(F, 5)}, {42, 4, note(E, 5)}, {46, 2, note(D, 5)},
    {48, 1, note(G, 5)}, {49, 5, note(F, 5)}, {54, 2, note(C, 5)}, {56, 2, note(D, 5)}, {58, 6, note(B, 4)},
};
// Its first development: the cell a third higher on the tonic, a step lower on the sixth, then
// a walk down the scale and back, and a suspended fourth over the dominant.
const Melody kThemeRising = {
    {0, 2, note(E, 5)},  {2, 4, note(C, 6)},  {6, 2, note(B, 5)},  {8, 4, note(A, 5)},  {14, 2, note(E, 5)},
    {16, 2, note(C, 5)}, {18, 4, note(A, 5)}, {22, 2, note(G, 5)}, {24, 4, note(F, 5)}, {28, 4, note(D, 5)},
    {32, 2, note(C, 5)}, {34, 4, note(B, 4)}, {38, 2, note(A, 4)}, {40, 4, note(B, 4)}, {44, 4, note(D, 5)},
    {48, 2, note(E, 5)}, {50, 4, note(A, 5)}, {54, 6, note(Gs, 5)}, {60, 4, note(E, 5)},
};
// The cell an eighth late (its notes as they were), then sequenced down a step a bar, and the
// leap widened to a sixth from the fifth below.
const Melody kThemeLate = {
    {2, 2, note(C, 5)},  {4, 4, note(A, 5)},  {8, 2, note(G, 5)},  {10, 4, note(E, 5)}, {14, 2, note(C, 5)},
    {16, 2, note(B, 4)}, {18, 4, note(G, 5)}, {22, 2, note(F, 5)}, {24, 4, note(D, 5)},
    {30, 2, note(A, 4)}, {34, 2, note(G, 4)}, {36, 4, note(E, 5)}, {40, 2, note(D, 5)}, {42, 4, note(B, 4)},
    {46, 2, note(A, 4)}, {48, 4, note(D, 5)}, {52, 4, note(B, 4)}, {56, 8, note(Gs, 4)},
};
// The cell answered by a climb up the scale, then the cell a third higher over the tonic's
// seventh, and a fourth held over the dominant that walks down to its root.
const Melody kThemeAnswered = {
    {0, 2, note(C, 5)},  {2, 4, note(A, 5)},  {6, 2, note(G, 5)},  {8, 4, note(E, 5)},  {14, 2, note(C, 5)},
    {16, 2, note(A, 4)}, {18, 4, note(B, 4)}, {22, 2, note(C, 5)}, {24, 6, note(D, 5)},
    {32, 2, note(E, 5)}, {34, 4, note(C, 6)}, {38, 2, note(B, 5)}, {40, 4, note(G, 5)}, {46, 2, note(E, 5)},
    {48, 4, note(C, 5)}, {52, 6, note(B, 4)}, {58, 2, note(A, 4)}, {60, 4, note(G, 4)},
};
// The cell stretched (a dotted eighth, then the held note), its answer low and turned upside
// down, and the leap to the top of the tune.
const Melody kThemeWide = {
    {0, 3, note(C, 5)},  {3, 5, note(A, 5)},  {8, 2, note(G, 5)},  {10, 4, note(E, 5)}, {14, 2, note(C, 5)},
    {16, 2, note(A, 4)}, {18, 4, note(G, 4)}, {22, 2, note(F, 4)}, {24, 6, note(A, 4)}, {30, 2, note(C, 5)},
    {32, 3, note(G, 5)}, {35, 5, note(C, 6)}, {40, 1, note(D, 6)}, {41, 5, note(C, 6)}, {46, 2, note(G, 5)},
    {48, 12, note(D, 5)}, {60, 4, note(B, 4)},
};
// Its answer over the second progression: the cell turned over (the sixth falls, then the
// line climbs the chord), the same again from the fifth, the leap the right way up an eighth
// late, and the leading tone held over the dominant.
const Melody kReply = {
    {0, 2, note(F, 5)},  {2, 4, note(A, 4)},  {6, 2, note(C, 5)},  {8, 4, note(D, 5)},  {14, 2, note(F, 5)},
    {16, 2, note(E, 5)}, {18, 4, note(G, 4)}, {22, 2, note(A, 4)}, {24, 6, note(C, 5)}, {30, 2, note(E, 5)},
    {32, 3, note(D, 5)}, {35, 5, note(A, 5)}, {40, 2, note(G, 5)}, {42, 4, note(F, 5)}, {46, 2, note(E, 5)},
    {48, 6, note(Gs, 5)}, {54, 2, note(E, 5)}, {56, 4, note(B, 4)}, {60, 4, note(Gs, 4)},
};
// The answer's return: its cell stretched, then an octave higher over the tonic, and the climb
// through the sixth's chord.
const Melody kReplyWide = {
    {0, 3, note(F, 5)},  {3, 5, note(A, 4)},  {8, 2, note(C, 5)},  {10, 4, note(D, 5)}, {14, 2, note(F, 5)},
    {16, 2, note(C, 6)}, {18, 4, note(E, 5)}, {22, 2, note(G, 5)}, {24, 6, note(A, 5)}, {30, 2, note(G, 5)},
    {32, 2, note(F, 5)}, {34, 4, note(C, 5)}, {38, 2, note(A, 4)}, {40, 4, note(C, 5)}, {44, 4, note(F, 5)},
    {48, 8, note(Gs, 5)}, {56, 4, note(E, 5)}, {60, 4, note(B, 4)},
};
// Long notes for the breakdown: the sevenths and ninths of the drifting chords.
const Melody kDriftLine = {
    {0, 12, note(E, 5)},  {12, 4, note(C, 5)}, {16, 12, note(D, 5)}, {28, 4, note(B, 4)},
    {32, 12, note(C, 5)}, {44, 4, note(A, 4)}, {48, 8, note(B, 4)},  {56, 8, note(C, 5)},
};
// The second climax's own tune: higher, in short pushed phrases, settling on the dominant's fifth.
const Melody kAnthemLine = {
    {0, 3, note(E, 5)},  {3, 3, note(A, 5)},  {6, 2, note(G, 5)},  {8, 4, note(E, 5)},  {12, 2, note(D, 5)},
    {14, 2, note(E, 5)}, {16, 3, note(D, 5)}, {19, 3, note(F, 5)}, {22, 2, note(E, 5)}, {24, 6, note(C, 5)},
    {30, 2, note(A, 4)}, {32, 3, note(D, 5)}, {35, 3, note(F, 5)}, {38, 2, note(A, 5)}, {40, 4, note(G, 5)},
    {44, 2, note(F, 5)}, {46, 2, note(E, 5)}, {48, 4, note(E, 5)}, {52, 4, note(D, 5)}, {56, 8, note(B, 4)},
};
const Melody kAnthemReply = {
    {0, 6, note(A, 5)},  {6, 2, note(G, 5)},  {8, 2, note(F, 5)},   {10, 2, note(E, 5)}, {12, 4, note(F, 5)},
    {16, 3, note(D, 5)}, {19, 3, note(G, 5)}, {22, 2, note(F, 5)},  {24, 4, note(D, 5)}, {28, 4, note(B, 4)},
    {32, 4, note(E, 5)}, {36, 4, note(D, 5)}, {40, 4, note(Cs, 5)}, {44, 4, note(E, 5)}, {48, 4, note(F, 5)},
    {52, 4, note(D, 5)}, {56, 4, note(B, 4)}, {60, 4, note(Gs, 4)},
};
// The particle scenes' second half: a higher line over the walking verse, climbing where the
// theme falls, and its answer over the suspended turn.
const Melody kSoar = {
    {0, 2, note(A, 4)},  {2, 2, note(C, 5)},  {4, 4, note(E, 5)},  {8, 6, note(G, 5)},  {14, 2, note(E, 5)},
    {16, 6, note(A, 5)}, {22, 2, note(G, 5)}, {24, 4, note(F, 5)}, {28, 4, note(E, 5)}, {32, 8, note(G, 5)},
    {40, 4, note(E, 5)}, {44, 4, note(C, 5)}, {48, 6, note(F, 5)}, {54, 2, note(E, 5)}, {56, 6, note(D, 5)},
    {62, 2, note(B, 4)},
};
const Melody kSoarReply = {
    {0, 6, note(F, 5)},  {6, 2, note(E, 5)},  {8, 2, note(D, 5)},  {10, 2, note(E, 5)}, {12, 4, note(F, 5)},
    {16, 8, note(E, 5)}, {24, 2, note(C, 5)}, {26, 2, note(D, 5)}, {28, 4, note(E, 5)}, {32, 6, note(C, 5)},
    {38, 2, note(A, 4)}, {40, 4, note(D, 5)}, {44, 4, note(F, 5)}, {48, 8, note(E, 5)}, {56, 4, note(B, 4)},
    {60, 4, note(Gs, 4)},
};
// The credits' tune in C major, high: a rising call of two short notes into a long one,
// sequenced a step lower in each bar, and its answer, which falls where the call climbed.
const Melody kBrightLine = {
    {0, 2, note(E, 5)},  {2, 2, note(G, 5)},  {4, 8, note(C, 6)},  {12, 2, note(B, 5)}, {14, 2, note(A, 5)},
    {16, 2, note(D, 5)}, {18, 2, note(G, 5)}, {20, 8, note(B, 5)}, {28, 2, note(A, 5)}, {30, 2, note(G, 5)},
    {32, 2, note(C, 5)}, {34, 2, note(F, 5)}, {36, 8, note(A, 5)}, {44, 2, note(G, 5)}, {46, 2, note(E, 5)},
    {48, 4, note(D, 5)}, {52, 4, note(F, 5)}, {56, 6, note(G, 5)}, {62, 2, note(E, 5)},
};
const Melody kBrightReply = {
    {0, 2, note(C, 6)},  {2, 2, note(B, 5)},  {4, 8, note(A, 5)},  {12, 2, note(G, 5)}, {14, 2, note(E, 5)},
    {16, 2, note(F, 5)}, {18, 2, note(E, 5)}, {20, 8, note(D, 5)}, {28, 2, note(C, 5)}, {30, 2, note(D, 5)},
    {32, 2, note(F, 5)}, {34, 2, note(G, 5)}, {36, 8, note(B, 5)}, {44, 2, note(A, 5)}, {46, 2, note(G, 5)},
    {48, 8, note(C, 6)}, {56, 4, note(B, 5)}, {60, 4, note(G, 5)},
};
// The chorus's hook: a two-bar motif that a listener can sing back. A step-wise climb in a
// pushed three-three-two rhythm, falling back a step and a third, then the one leap of the
// motif, a sixth up to its peak, which comes a sixteenth before the third chord and is held
// over it, and a walk back down that lands off the beat. The first half of the chorus states it
// and the second half answers it in the same rhythm from a new note: a climb to the sixth's
// root that falls back and rises through the borrowed chord to rest on the dominant. The
// chorus's second pattern states it again and closes it, falling through the Neapolitan to the
// leading tone.
const Melody kHook = {
    {0, 3, note(C, 5)},  {3, 3, note(D, 5)},  {6, 4, note(E, 5)},  {10, 3, note(D, 5)}, {13, 2, note(B, 4)},
    {15, 9, note(G, 5)}, {24, 3, note(E, 5)}, {27, 2, note(D, 5)}, {29, 3, note(C, 5)},
    {32, 3, note(E, 5)}, {35, 3, note(F, 5)}, {38, 2, note(A, 5)}, {40, 3, note(G, 5)}, {43, 3, note(F, 5)},
    {46, 2, note(D, 5)}, {48, 3, note(E, 5)}, {51, 5, note(Fs, 5)}, {56, 8, note(E, 5)},
};
// The hook in the greetings' breakdown: its first phrase at half speed on the soft voice, held
// over the drifting sevenths, coming to rest on the tonic chord's fifth and root.
const Melody kHookDrift = {
    {0, 6, note(C, 5)},   {6, 6, note(D, 5)}, {12, 8, note(E, 5)}, {20, 6, note(D, 5)},
    {26, 4, note(B, 4)}, {30, 18, note(G, 5)}, {48, 8, note(E, 5)}, {56, 8, note(C, 5)},
};
const Melody kHookAnswer = {
    {0, 3, note(C, 5)},  {3, 3, note(D, 5)},  {6, 4, note(E, 5)},  {10, 3, note(D, 5)}, {13, 2, note(B, 4)},
    {15, 9, note(G, 5)}, {24, 3, note(E, 5)}, {27, 2, note(D, 5)}, {29, 3, note(C, 5)},
    {32, 3, note(D, 5)}, {35, 3, note(E, 5)}, {38, 2, note(F, 5)}, {40, 3, note(D, 5)}, {43, 3, note(B, 4)},
    {46, 2, note(C, 5)}, {48, 3, note(F, 5)}, {51, 5, note(D, 5)}, {56, 4, note(B, 4)}, {60, 4, note(Gs, 4)},
};
// The hook's second voice, on the echo's channel: a few long notes a third to a sixth under it
// while it holds, falling where the hook climbs and climbing where it falls.
const Melody kChorusCounter = {
    {4, 4, note(A, 4)},  {10, 5, note(G, 4)},  {16, 8, note(B, 4)},  {24, 8, note(A, 4)},
    {36, 4, note(C, 5)}, {42, 6, note(G, 4)},  {48, 6, note(A, 4)}, {56, 8, note(Gs, 4)},
};
const Melody kChorusAnswerCounter = {
    {4, 4, note(A, 4)},  {10, 5, note(G, 4)}, {16, 8, note(B, 4)}, {24, 8, note(A, 4)},
    {36, 4, note(A, 4)}, {42, 6, note(G, 4)}, {48, 6, note(As, 4)}, {56, 8, note(E, 4)},
};
// A descant over the theme's last return in the particle scenes: long notes an octave above
// it, moving against it.
const Melody kDescant = {
    {0, 16, note(A, 5)}, {16, 8, note(C, 6)}, {24, 8, note(A, 5)}, {32, 12, note(G, 5)}, {44, 4, note(D, 6)},
    {48, 8, note(B, 5)}, {56, 8, note(D, 6)},
};
// The theme's first bar heard early, over the title's second half, and left hanging on the
// leading tone's neighbour.
const Melody kMotif = {
    {32, 2, note(C, 5)}, {34, 4, note(A, 5)}, {38, 2, note(G, 5)}, {40, 4, note(E, 5)},
    {46, 2, note(C, 5)}, {48, 8, note(D, 5)}, {56, 6, note(B, 4)},
};
// The chorus's hook heard early over the title's pads on the soft voice: its first bar at half
// speed, then the whole motif in its own rhythm, left on the note where it comes to rest.
const Melody kTease = {
    {32, 6, note(C, 5)}, {38, 6, note(D, 5)}, {44, 8, note(E, 5)}, {52, 6, note(D, 5)}, {58, 6, note(B, 4)},
};
const Melody kTeaseAgain = {
    {16, 3, note(C, 5)}, {19, 3, note(D, 5)}, {22, 4, note(E, 5)}, {26, 3, note(D, 5)}, {29, 2, note(B, 4)},
    {31, 9, note(G, 5)}, {40, 3, note(E, 5)}, {43, 2, note(D, 5)}, {45, 3, note(C, 5)},
};
constexpr int kTeaseOrder = 1;

// Answers in the theme's long notes, high and quick: down the chord while the line holds.
const Melody kFills = {
    {18, 2, note(C, 6)}, {20, 2, note(A, 5)}, {22, 2, note(F, 5)},
    {50, 2, note(B, 5)}, {52, 2, note(Gs, 5)}, {54, 2, note(E, 5)}, {56, 6, note(Gs, 5)},
};
// Answer phrases: other last bars for a melody's return.
const Melody kThemeTurn = {
    {48, 4, note(D, 5)}, {52, 2, note(E, 5)}, {54, 2, note(D, 5)}, {56, 8, note(B, 4)}};
const Melody kReplyTurn = {
    {48, 4, note(B, 4)}, {52, 4, note(D, 5)}, {56, 6, note(E, 5)}, {62, 2, note(Gs, 4)}};
// The chorus's other last bars: a climb to the leading tone for its last statement's first
// half, a fall through the Neapolitan for the answer's return, and the last one's settling.
const Melody kHookTurn = {{48, 3, note(A, 5)}, {51, 5, note(B, 5)}, {56, 8, note(Gs, 5)}};
const Melody kHookAnswerTurn = {{48, 3, note(D, 5)}, {51, 5, note(F, 5)}, {56, 8, note(E, 5)}};
const Melody kHookLastTurn = {
    {48, 3, note(F, 5)}, {51, 3, note(D, 5)}, {54, 2, note(C, 5)}, {56, 4, note(B, 4)}, {60, 4, note(Gs, 4)}};
const Melody kAnthemHomeTurn = {
    {48, 4, note(F, 5)}, {52, 4, note(D, 5)}, {56, 4, note(B, 4)}, {60, 4, note(Gs, 4)}};

// How a return of a melody differs from its first statement. The first bar always stays as
// it was, so the tune is recognised.
enum Variation : unsigned {
    kPlain = 0,
    kOrnament = 1,   // a grace note a scale step above into the long notes on bars 2 and 4
    kPush = 2,       // long notes on a beat after the first bar come a sixteenth early
    kTurn = 4,       // the last bar is the answer phrase
    kEchoOff = 8,    // no echo
    kApproach = 16,  // long notes end in a sixteenth a scale step from the next note
    kHarmony = 32,   // the second half's line is sung in thirds on the echo's channel
};

// The next tone of A natural minor above a pitch: a grace note that stays in the key.
uint8_t stepAbove(uint8_t pitch) {
    static const bool kInScale[12] = {true,  false, true,  false, true,  true,
                                      false, true,  false, true,  false, true};
    uint8_t q = uint8_t(pitch + 1);
    while (!kInScale[(q - 1) % 12]) ++q;
    return q;
}

// The next tone of A natural minor below a pitch.
uint8_t stepBelow(uint8_t pitch) {
    uint8_t q = uint8_t(pitch - 1);
    while (stepAbove(uint8_t(q - 1)) != q) --q;
    return q;
}

Melody varied(const Melody& m, const Melody* turn, unsigned v) {
    Melody out;
    for (const MelodyNote& n : m) {
        if ((v & kTurn) && turn && n.row >= turn->front().row) break;
        out.push_back(n);
    }
    if ((v & kTurn) && turn) out.insert(out.end(), turn->begin(), turn->end());
    if (v & kPush) {
        for (size_t i = 1; i < out.size(); ++i) {
            MelodyNote& n = out[i];
            if (n.row >= kBarRows && n.row % 4 == 0 && n.length >= 4 && out[i - 1].length >= 3 &&
                out[i - 1].row + out[i - 1].length == n.row) {
                --out[i - 1].length;
                --n.row;
                ++n.length;
            }
        }
    }
    if (v & kApproach) {
        Melody a;
        for (size_t i = 0; i < out.size(); ++i) {
            const MelodyNote& n = out[i];
            const bool into = i + 1 < out.size() && out[i + 1].row == n.row + n.length &&
                              out[i + 1].pitch != n.pitch;
            // Only the long notes, and only towards a tone of the key: the neighbour in the
            // scale on the near side of it, so the line leans without going chromatic.
            const int target = into ? out[i + 1].pitch : 0;
            const bool diatonic = into && stepAbove(uint8_t(target - 1)) == target;
            const int lean = !diatonic ? -1 : target > n.pitch ? stepBelow(uint8_t(target)) : stepAbove(uint8_t(target));
            if (n.row >= kBarRows && n.length >= 8 && diatonic && lean != n.pitch) {
                a.push_back({n.row, n.length - 1, n.pitch});
                a.push_back({n.row + n.length - 1, 1, uint8_t(lean)});
            } else {
                a.push_back(n);
            }
        }
        out = a;
    }
    if (v & kOrnament) {
        Melody o;
        for (size_t i = 0; i < out.size(); ++i) {
            const MelodyNote& n = out[i];
            // Only into the long notes on the downbeat of a phrase's second or fourth bar.
            if (n.row % 32 == kBarRows && n.length >= 6 && i > 0) {
                o.push_back({n.row, 1, stepAbove(n.pitch)});
                o.push_back({n.row + 1, n.length - 1, n.pitch});
            } else {
                o.push_back(n);
            }
        }
        out = o;
    }
    return out;
}

// ---- The score -----------------------------------------------------------------------------

// The whole song as one grid of rows, so phrases, fills and the hits at the show's events can
// cross pattern boundaries.
class Score {
public:
    Score() : patterns_(size_t(kSongOrders), XmPattern(kRowsPerPattern, kChannels)) {}

    bool inside(int r) const { return r >= 0 && r < kSongRows; }
    XmCell& at(int r, int ch) { return patterns_[size_t(r / kRowsPerPattern)].at(r % kRowsPerPattern, ch); }
    const XmCell& at(int r, int ch) const {
        return patterns_[size_t(r / kRowsPerPattern)].at(r % kRowsPerPattern, ch);
    }

    void play(int r, int ch, uint8_t pitch, uint8_t instrument, int volume) {
        if (!inside(r)) return;
        XmCell& c = at(r, ch);
        c = XmCell{};
        c.note = pitch;
        c.instrument = instrument;
        c.volume = uint8_t(0x10 + std::clamp(volume, 0, 64));
    }
    void hit(int r, int ch, uint8_t instrument, int volume) { play(r, ch, kNaturalNote, instrument, volume); }
    // An effect for the cell; an effect already there stays, unless force.
    void effect(int r, int ch, uint8_t fx, uint8_t param, bool force = false) {
        if (!inside(r)) return;
        XmCell& c = at(r, ch);
        if (!force && (c.effect != 0 || c.param != 0)) return;
        c.effect = fx;
        c.param = param;
    }
    // A volume slide on a held note: rows that start a note keep their effect column for the
    // note's own command (its panning), and the slide goes on from the next row.
    void slide(int r, int ch, uint8_t param) {
        if (inside(r) && at(r, ch).note == kXmNoNote) effect(r, ch, kFxVolumeSlide, param);
    }
    void volumeColumn(int r, int ch, uint8_t v) {
        if (inside(r) && at(r, ch).volume == 0) at(r, ch).volume = v;
    }
    void release(int r, int ch) {
        if (!inside(r)) return;
        at(r, ch) = XmCell{};
        at(r, ch).note = kXmKeyOff;
    }
    void clear(int r, int ch) {
        if (inside(r)) at(r, ch) = XmCell{};
    }
    void clearRange(int from, int to, std::initializer_list<int> channels) {
        for (int r = from; r < to; ++r)
            for (int ch : channels) clear(r, ch);
    }
    // The last note (not key off) at or before row r on the channel, or -1.
    int lastNoteRow(int r, int ch, int limit) const {
        for (int i = r; i >= std::max(0, r - limit); --i) {
            if (!inside(i)) continue;
            if (at(i, ch).note == kXmKeyOff) return -1;
            if (at(i, ch).note != kXmNoNote) return i;
        }
        return -1;
    }

    std::vector<XmPattern> take() { return std::move(patterns_); }

private:
    std::vector<XmPattern> patterns_;
};

// ---- Arrangement ---------------------------------------------------------------------------

enum class Drums { None, Hats, Groove, Full, Lift, HalfTime, Break, Offbeat, Ride, Sparse };
enum class Bass { None, Held, Eighths, Walking, Driving, HalfTime, Pump, Cells };
enum class Arp { None, Wave, Rise, Fall, Broken, Chip, Pulse };
enum class Ending { None, TomRun, SnareRoll, Stutter, Flams, Roll, Build, Thin, Drop };

constexpr unsigned kAllBars = 0xF;

struct Section {
    const Harmony* harmony;
    int key;  // semitones above A minor
    int padVolume;
    Arp arp;
    int arpVolume;
    unsigned arpBars;  // bit b set: the figure plays in bar b
    Bass bass;
    int bassVolume;
    Drums drums;
    const Melody* melody;
    const Melody* turn;
    unsigned variation;
    int shift;
    int leadVolume;
    Ending ending;
    bool riser;
    bool crash;  // a crash cymbal on the downbeat
    // Bars (bit b for bar b) that the kit's kick and snare, the bass and the pad play in: the
    // arrangement breathes by leaving one of them out for a bar or two.
    unsigned drumBars = kAllBars;
    unsigned bassBars = kAllBars;
    unsigned padBars = kAllBars;
    uint8_t lead = kLead;
    // A second line on the echo channel in place of the echo (the section takes kEchoOff).
    const Melody* counter = nullptr;
    // The kit's share of its written volumes, in eighths: the title's first beat is a light one.
    // 0: the section's own (full, or six eighths in the thinned verses).
    int kitEighths = 0;
};

// One row per song position. The parts of the show are noted on the right. The title builds
// from a pad and a broken arpeggio to hats, a light kick and a rolling snare; the chorus's hook
// is teased over it at half speed, and the theme's first bar is heard as the letters land; the
// crater lands on a full beat and brings the theme with a walking bass; a stop and a riser lift
// into the particle scenes, which open on the chorus (two chords a bar, a stepwise hook stated,
// answered, restated and closed, a second voice under it) and then return the theme varied (a
// ride, another lead, a descant, the pumping bass); the greetings drift round the circle of fifths on pads and tracker arpeggios,
// and their second half brings the beat back and builds into the chorus again at the credits,
// whose third pattern gives a first taste of the broken beat and the bright lead to come; the
// environment object's section changes key up a tone for a theme of its own over that broken
// beat and turns on its dominant into the ending: the chorus in the new key at its fullest,
// and the home chord faded out.
const std::array<Section, kSongOrders> kSections = {{
    // harmony        key pad arp          vol bars  bass            vol drums           melody         turn              variation           shift lead ending            riser  crash
    {&kVerse, 0, 30, Arp::Broken, 16, 0xF, Bass::None, 0, Drums::None, nullptr, nullptr, kPlain, 0, 0,
     Ending::None, false, false},  // 0 title
    {&kVerseWalk, 0, 34, Arp::Wave, 20, 0xF, Bass::Held, 44, Drums::Hats, nullptr, nullptr, kPlain, 0, 0,
     Ending::None, false, false},
    {&kAnswer, 0, 36, Arp::Rise, 20, 0xF, Bass::Held, 48, Drums::Sparse, nullptr, nullptr, kPlain, 0, 0,
     Ending::None, false, false, kAllBars, kAllBars, kAllBars, kLead, nullptr, 4},
    {&kVerse, 0, 36, Arp::Broken, 22, 0xF, Bass::Eighths, 50, Drums::Hats, &kMotif, nullptr, kPlain, 0, 50,
     Ending::None, false, false, kAllBars, kAllBars, kAllBars, kLead},  // letters land
    {&kAnswerTurn, 0, 28, Arp::Rise, 18, 0x7, Bass::Eighths, 46, Drums::Hats, nullptr, nullptr, kPlain, 0, 0,
     Ending::Roll, true, false},
    {&kVerse, 0, 34, Arp::Fall, 20, 0xC, Bass::Eighths, 58, Drums::Full, nullptr, nullptr, kPlain, 0, 0,
     Ending::None, false, true, kAllBars, kAllBars, kAllBars, kLead},  // 5 crater
    // The verse lands on the crater's beat at full strength, and thins from its second pattern.
    {&kVerseWalk, 0, 30, Arp::Rise, 20, 0xF, Bass::Cells, 52, Drums::Groove, &kTheme, nullptr, kPush, 0, 46, Ending::None, false, false, kAllBars, kAllBars, 0x3u, kLead, nullptr, 8},
    {&kAnswerTurn, 0, 18, Arp::Rise, 16, 0xF, Bass::Cells, 40, Drums::Sparse, &kReply, nullptr, kPush, 0,
     46, Ending::TomRun, false, false, kAllBars, kAllBars, 0xCu, kLead},
    {&kVerseLift, 0, 18, Arp::Broken, 16, 0xF, Bass::Cells, 40, Drums::Sparse, &kThemeRising, nullptr,
     kOrnament | kPush | kEchoOff, 0, 46, Ending::None, false, false, kAllBars, kAllBars, kAllBars, kLead, &kFills},
    {&kAnswer, 0, 18, Arp::Rise, 16, 0xF, Bass::Cells, 40, Drums::Sparse, &kReplyWide, nullptr, kPush, 0, 46,
     Ending::Stutter, false, false, kAllBars, 0x9u, kAllBars, kLead},
    {&kDriftCircle, 0, 18, Arp::Wave, 14, 0x7, Bass::Cells, 34, Drums::HalfTime, &kDriftLine, nullptr, kPlain,
     0, 42, Ending::Build, true, false},
    {&kChorus, 0, 42, Arp::Rise, 22, 0xF, Bass::Driving, 64, Drums::Full, &kHook, nullptr, kEchoOff, 0, 62,
     Ending::None, false, true, kAllBars, kAllBars, kAllBars, kLead, &kChorusCounter},  // 11 particles
    {&kChorusAnswer, 0, 42, Arp::Fall, 22, 0xF, Bass::Pump, 62, Drums::Lift, &kHookAnswer, nullptr, kEchoOff | kHarmony, 0,
     62, Ending::SnareRoll, false, false, kAllBars, 0xBu, kAllBars, kLead, &kChorusAnswerCounter},
    {&kVerseWalk, 0, 28, Arp::Broken, 18, 0xEu, Bass::Driving, 52, Drums::Ride, &kSoar, nullptr, kPlain, 0, 50, Ending::None, false, false, kAllBars, 0xCu, kAllBars, kBrightLead},
    {&kAnswerSus, 0, 28, Arp::Rise, 18, 0xF, Bass::Walking, 54, Drums::Full, &kSoarReply, nullptr,
     kPush, 0, 50, Ending::TomRun, false, false, kAllBars, kAllBars, 0x3u, kBrightLead},
    {&kVerseLift, 0, 30, Arp::Chip, 18, 0xF, Bass::Pump, 56, Drums::Offbeat, &kThemeLate, nullptr,
     kOrnament | kPush | kEchoOff, 0, 50, Ending::None, false, false, 0xEu, kAllBars, kAllBars, kLead, &kDescant},
    {&kAnswer, 0, 32, Arp::Rise, 18, 0x3, Bass::Driving, 56, Drums::Full, &kReply, &kReplyTurn, kTurn, 0, 50,
     Ending::Thin, false, false},
    {&kDrift, 0, 40, Arp::None, 0, 0x0, Bass::Held, 48, Drums::Hats, &kHookDrift, nullptr, kPlain, 0, 40,
     Ending::None, false, false, kAllBars, kAllBars, kAllBars, kSoftLead},  // 17 greetings
    {&kDrift, 0, 26, Arp::Chip, 14, 0xF, Bass::Held, 42, Drums::Hats, &kDriftLine, nullptr, kOrnament, 0, 36,
     Ending::None, false, false, kAllBars, kAllBars, kAllBars, kSoftLead},
    // The beat comes back under the circle of fifths, and the theme over a driving groove
    // builds into the credits' chorus.
    {&kDriftCircle, 0, 22, Arp::Broken, 16, 0xF, Bass::Cells, 34, Drums::HalfTime, nullptr, nullptr, kPlain, 0,
     0, Ending::None, false, false, 0xEu, kAllBars, kAllBars, kSoftLead},
    {&kVerseTonic, 0, 24, Arp::Rise, 16, 0xF, Bass::Cells, 34, Drums::Sparse, &kThemeAnswered, nullptr,
     kApproach | kPush, 0, 44, Ending::Stutter, true, false, kAllBars, kAllBars, kAllBars, kBrightLead},
    {&kChorus, 0, 42, Arp::Pulse, 22, 0xF, Bass::Driving, 64, Drums::Full, &kHook, nullptr, kOrnament | kPush | kEchoOff,
     0, 62, Ending::None, false, true, kAllBars, kAllBars, kAllBars, kLead, &kChorusCounter},  // 21 credits
    {&kChorusAnswer, 0, 42, Arp::Chip, 20, 0xF, Bass::Pump, 62, Drums::Lift, &kHookAnswer, &kHookAnswerTurn, kTurn | kEchoOff | kHarmony, 0,
     62, Ending::None, false, false, kAllBars, kAllBars, 0x3u, kLead, &kChorusAnswerCounter},
    // After the credits' chorus the band steps down instead of stopping: the bass keeps
    // driving and the kit plays on a little back.
    {&kDriftCircle, 0, 28, Arp::Fall, 20, 0xEu, Bass::Driving, 46, Drums::HalfTime, &kDriftLine, nullptr, kPush, 0, 42,
     Ending::None, false, false, kAllBars, kAllBars, kAllBars, kBrightLead, nullptr, 6},
    {&kVerseWalk, 0, 28, Arp::Broken, 18, 0xF, Bass::Cells, 38, Drums::HalfTime, &kThemeWide, &kThemeTurn,
     kOrnament | kPush | kTurn, 0, 46, Ending::None, false, false, kAllBars, kAllBars, 0xCu, kLead},
    {&kAnswerSus, 0, 30, Arp::Rise, 18, 0x7, Bass::Cells, 40, Drums::HalfTime, &kSoarReply, &kReplyTurn,
     kTurn | kApproach, 0, 48, Ending::Drop, true, false},
    {&kAnthem, 2, 30, Arp::Chip, 20, 0xF, Bass::Pump, 58, Drums::Break, &kAnthemLine, nullptr, kPlain, 0, 56,
     Ending::None, false, false, kAllBars, kAllBars, kAllBars, kBrightLead},  // 26 object
    {&kAnthemAnswer, 2, 30, Arp::Rise, 20, 0xCu, Bass::Pump, 58, Drums::Break, &kAnthemReply, nullptr, kPlain, 0, 56, Ending::Stutter, false, false, 0xCu, 0xCu, kAllBars, kBrightLead},
    {&kAnthem, 2, 30, Arp::Broken, 20, 0xF, Bass::Pump, 58, Drums::Break, &kAnthemLine, nullptr, kOrnament | kPush, 0, 56, Ending::None, false, false, kAllBars, 0xEu, 0x3u, kBrightLead},
    {&kAnthemAnswer, 2, 32, Arp::Fall, 20, 0x7, Bass::Walking, 58, Drums::Break, &kAnthemReply,
     &kAnthemHomeTurn, kTurn | kPush, 0, 56, Ending::SnareRoll, true, false, kAllBars, kAllBars, kAllBars, kBrightLead},
    // The ending stays in the environment object's key: the chorus at its fullest, and the
    // home chord faded by hand.
    {&kChorus, 2, 52, Arp::Rise, 24, 0xF, Bass::Driving, 62, Drums::Full, &kHook, &kHookTurn, kEchoOff | kTurn, 0, 64,
     Ending::None, false, true, kAllBars, kAllBars, kAllBars, kLead, &kChorusCounter},  // 30 ending
    {&kChorusAnswer, 2, 52, Arp::Broken, 24, 0xF, Bass::Pump, 60, Drums::Lift, &kHookAnswer, &kHookLastTurn,
     kEchoOff | kTurn | kHarmony, 0, 64, Ending::SnareRoll, false, false, kAllBars, kAllBars, kAllBars, kLead,
     &kChorusAnswerCounter},
    {&kHome, 2, 38, Arp::None, 0, 0x0, Bass::Held, 48, Drums::None, nullptr, nullptr, kPlain, 0, 0,
     Ending::None, false, false},
}};

// The home chord arrives on the last pattern's downbeat with a last crash and rings through the
// whole pattern, to the end of the show.
constexpr int kFinalChordRow = 0;

uint8_t up(uint8_t pitch, int semitones) { return uint8_t(int(pitch) + semitones); }

// The bass keeps out of the kick's octave: a note under A-1 (where the kick's boom rests)
// sounds an octave up.
uint8_t aboveTheKick(uint8_t pitch) { return pitch < note(A, 1) ? uint8_t(pitch + 12) : pitch; }

// ---- Parts of the band ---------------------------------------------------------------------

// The pad holds each chord; a tone the last chord already held keeps sounding. In the calm
// sections a new chord swells in through the volume column instead of starting at full level.
// A voice of the pad's chord. Under a tune the pad stays at D-4 or below (a voice the chord
// puts higher goes an octave down), so the line's octave is its own.
uint8_t padTone(const Section& sec, const Chord& chord, int v) {
    uint8_t pitch = up(chord.voicing[size_t(v)], sec.key);
    if (sec.melody && pitch > note(D, 4)) pitch = uint8_t(pitch - 12);
    return pitch;
}

void writePad(Score& s, int base, const Section& sec, const Section* previous) {
    const bool swell = sec.drums == Drums::None || sec.drums == Drums::Hats;
    // After a key change or a pad that faded out or rested, the first chord starts afresh.
    const bool fresh = !previous || previous->key != sec.key || previous->ending == Ending::Build ||
                       previous->ending == Ending::Thin || !(previous->padBars & 0x8u);
    auto on = [&](int row) { return (sec.padBars >> (row / kBarRows)) & 1u; };
    // The chords to strike: every change in a bar the pad plays, and the chord sounding when
    // the pad comes back after a rest. A bar it rests in releases it.
    std::vector<Change> strikes;
    std::vector<bool> afresh;
    for (int bar = 0; bar < 4; ++bar) {
        const int b = bar * kBarRows;
        if (!on(b)) {
            if (bar == 0 || on(b - kBarRows))
                for (int v = 0; v < 3; ++v) s.release(base + b, kPadChannel + v);
            continue;
        }
        const bool back = bar > 0 && !on(b - kBarRows);
        if (back && !changesAt(*sec.harmony, b)) {
            strikes.push_back({b, chordAt(*sec.harmony, b)});
            afresh.push_back(true);
        }
        for (const Change& ch : *sec.harmony)
            if (ch.row >= b && ch.row < b + kBarRows) {
                strikes.push_back(ch);
                afresh.push_back(back && ch.row == b);
            }
    }
    for (size_t i = 0; i < strikes.size(); ++i) {
        const Change& ch = strikes[i];
        const Chord* before = nullptr;
        if (afresh[i]) before = nullptr;
        else if (ch.row > 0) before = &chordAt(*sec.harmony, ch.row - 1);
        else if (!fresh) before = &previous->harmony->back().chord;
        const Section& beforeSec = ch.row > 0 || afresh[i] || fresh ? sec : *previous;
        for (int v = 0; v < 3; ++v) {
            const uint8_t pitch = padTone(sec, ch.chord, v);
            if (before && padTone(beforeSec, *before, v) == pitch) continue;
            // In the driving sections the pad now and then pushes the change an eighth early.
            int r = base + ch.row;
            if (!swell && !afresh[i] && ch.row % 32 == 16 && (hash(uint32_t(base), uint32_t(ch.row)) & 1)) r -= 2;
            // The table's volumes are the pad's shape; it sits 2.5 dB under them, behind the bass.
            const int volume = (swell ? sec.padVolume - 14 : sec.padVolume) * 7 / 12;
            s.play(r, kPadChannel + v, pitch, kPad, volume);
            if (swell)
                for (int k = 1; k <= 3; ++k) s.volumeColumn(r + k, kPadChannel + v, uint8_t(kVolSlideUp | 1));
        }
    }
}

void writeArp(Score& s, int base, const Section& sec) {
    if (sec.arp == Arp::None) return;
    for (int row = 0; row < kRowsPerPattern; ++row) {
        if (!(sec.arpBars & (1u << (row / kBarRows)))) continue;
        const Chord& chord = chordAt(*sec.harmony, row);
        // An octave above the pad, with the root on top, so the two do not double each other
        // in the middle of the mix.
        const int lift = (base / kRowsPerPattern == kTeaseOrder || base / kRowsPerPattern == kTeaseOrder + 1) ? 12 : 0;
        const std::array<uint8_t, 4> tones = {
            up(chord.voicing[0], sec.key + 12 + lift), up(chord.voicing[1], sec.key + 12 + lift),
            up(chord.voicing[2], sec.key + 12 + lift), up(chord.voicing[0], sec.key + 24 + lift)};
        const int r = base + row;
        const int accent = row % 4 == 0 ? 8 : row % 2 == 0 ? 3 : 0;
        // Under a tune the figure steps back: eighths at most, a rest at the end of every
        // second bar where the line breathes, and 5 dB lower, so the lead stands well above it.
        // Alone it sits 5 dB above the table's volumes, which are the figure's shape.
        const bool underTune = sec.melody != nullptr;
        // Under the title's teased motif the figure moves up an octave and steps back, out of
        // the motif's register.
        const int order = base / kRowsPerPattern;
        const bool teased = order == kTeaseOrder || order == kTeaseOrder + 1;
        int volume = (sec.arpVolume + accent + jitter(r, kArpChannel, 2)) * (underTune ? 5 : teased ? 7 : 9) / 5;
        if (underTune) {
            // Under a tune the figure leaves the line's register to it: only a run of four
            // sixteenths an octave higher at the end of each phrase, where the line breathes,
            // and a dozen steps under the line.
            const int at = row % 32;
            if (at < 27 || at > 30) continue;
            const int k = at - 27;
            s.play(r, kArpChannel, up(tones[size_t(k)], 12), kArp,
                   std::min(volume, sec.leadVolume * 9 / 10 - 12) - 2 * (3 - k));
            continue;
        }
        switch (sec.arp) {
            case Arp::None: break;
            case Arp::Wave: {  // eighths rising and falling across a bar
                static const int kWave[8] = {0, 1, 2, 3, 2, 1, 2, 3};
                if (row % 2 == 0) s.play(r, kArpChannel, tones[size_t(kWave[(row / 2) % 8])], kArp, volume);
                break;
            }
            case Arp::Rise:  // sixteenths climbing once a beat
                s.play(r, kArpChannel, tones[size_t(row % 4)], kArp, volume);
                break;
            case Arp::Fall:  // sixteenths falling, the top note held over the beat
                if (row % 8 != 1) s.play(r, kArpChannel, tones[size_t(3 - row % 4)], kArp, volume);
                break;
            case Arp::Broken: {  // a broken-chord figure that skips, two bars long
                static const int kBroken[16] = {0, 2, 3, 1, 3, 2, 0, 3, 1, 3, 2, 3, 0, 2, 1, 3};
                static const bool kSounds[16] = {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1};
                if (kSounds[row % 16])
                    s.play(r, kArpChannel, tones[size_t(kBroken[(row + 16 * ((row / 16) % 2)) % 16])], kArp,
                           volume);
                break;
            }
            case Arp::Chip: {
                // One note a beat, the tracker's own arpeggio running through the chord on every tick.
                const int third = (int(chord.voicing[1]) - int(chord.voicing[0]) + 12) % 12;
                const int fifth = (int(chord.voicing[2]) - int(chord.voicing[0]) + 12) % 12;
                const uint8_t param = uint8_t(std::min(third, 15) << 4 | std::min(fifth, 15));
                if (row % 4 == 0) s.play(r, kArpChannel, tones[0], kArp, volume + 4);
                s.effect(r, kArpChannel, kFxArpeggio, param);
                break;
            }
            case Arp::Pulse:  // offbeat eighths on the top two tones
                if (row % 4 == 2) s.play(r, kArpChannel, tones[size_t(2 + (row / 4) % 2)], kArp, volume + 4);
                break;
        }
    }
}

// The bass note a chord tone above the chord's bass: the third (or whatever the voicing has
// nearest above it) for steps = 1, the next one up for steps = 2.
uint8_t bassTone(const Chord& chord, int steps) {
    std::vector<int> above;
    for (uint8_t v : chord.voicing) above.push_back(((int(v) - int(chord.bass)) % 12 + 12) % 12);
    std::sort(above.begin(), above.end());
    above.erase(std::remove(above.begin(), above.end(), 0), above.end());
    if (above.empty()) return chord.bass;
    return uint8_t(chord.bass + above[size_t(std::min<int>(steps, int(above.size())) - 1)]);
}

void writeBass(Score& s, int base, const Section& sec, const Section* next) {
    if (sec.bass == Bass::None) return;
    const int v = sec.bassVolume;
    auto chordOf = [&](int row) -> Chord {
        if (row < kRowsPerPattern) return chordAt(*sec.harmony, row);
        if (next && next->key == sec.key) return next->harmony->front().chord;
        return chordAt(*sec.harmony, kRowsPerPattern - 1);
    };
    for (int bar = 0; bar < 4; ++bar) {
        const int b = bar * kBarRows;
        const int r = base + b;
        // The table's volumes are the line's shape; the bass sits 1.5 dB above them.
        // Under a tune the line stays low, so the middle of the mix is left to the lead: a jump
        // above G-2 lands a fourth lower (an octave's jump becomes the fifth), or an octave lower
        // where that would still be above G-2.
        auto at = [&](int row, uint8_t pitch, int volume) {
            uint8_t p = aboveTheKick(up(pitch, sec.key));
            if (sec.melody && p > note(G, 2)) p = uint8_t(p - 5 > note(G, 2) ? p - 12 : p - 5);
            s.play(base + row, kBassChannel, p, kBass, volume * 6 / 5);
        };
        const Chord first = chordOf(b), half = chordOf(b + 8), following = chordOf(b + kBarRows);
        if (!((sec.bassBars >> bar) & 1u)) {
            if (bar == 0 || ((sec.bassBars >> (bar - 1)) & 1u)) s.release(r, kBassChannel);
            continue;
        }
        switch (sec.bass) {
            case Bass::None: break;
            case Bass::Held:
                at(b, first.bass, v);
                if (changesAt(*sec.harmony, b + 8)) at(b + 8, half.bass, v - 4);
                break;
            case Bass::Eighths:
                for (int e = 0; e < 16; e += 2) {
                    const Chord c = chordOf(b + e);
                    const bool octave = e == 4 || e == 10;
                    at(b + e, octave ? up(c.bass, 12) : c.bass,
                       v - (e % 4 ? 10 : 0) - (octave ? 4 : 0) + jitter(r + e, kBassChannel, 2));
                }
                // The line steps into the next bar's bass a half-beat early.
                at(b + 14, following.bass, v - 6);
                break;
            case Bass::Walking: {
                // Four steps a bar: the bass, a chord tone, the next one, then a step of the
                // scale towards the next bar's bass (a chromatic one would rub against the
                // line's held tones); each step with a quiet repeat on the off-beat.
                // Under a dominant the step up is its leading tone: the chord's own third, not
                // the natural seventh that would clash with it.
                const int target = following.bass;
                auto holds = [&](int pitch) {
                    for (uint8_t t : half.voicing)
                        if ((int(t) - pitch) % 12 == 0) return true;
                    return false;
                };
                const int approach = target > half.bass
                                         ? (holds(target - 1) ? target - 1 : stepBelow(uint8_t(target)))
                                         : stepAbove(uint8_t(target));
                const uint8_t steps[4] = {first.bass, bassTone(first, 1), bassTone(half, 2),
                                          uint8_t(approach)};
                for (int q = 0; q < 4; ++q) {
                    at(b + 4 * q, steps[q], v - (q == 0 ? 0 : 4) + jitter(r + 4 * q, kBassChannel, 2));
                    at(b + 4 * q + 2, steps[q], v - 16);
                }
                break;
            }
            case Bass::Driving:
                // Pushed sixteenths with octave jumps; every other bar the jump slides up.
                at(b, first.bass, v);
                at(b + 3, first.bass, v - 14);
                at(b + 4, up(first.bass, 12), v - 4);
                if (bar % 2 == 1) s.effect(base + b + 4, kBassChannel, kFxTonePorta, 0x40, true);
                at(b + 6, first.bass, v - 8);
                at(b + 8, half.bass, v);
                at(b + 10, up(half.bass, 12), v - 6);
                at(b + 11, half.bass, v - 14);
                at(b + 12, up(half.bass, 7), v - 4);
                at(b + 14, up(half.bass, 12), v - 6);
                break;
            case Bass::HalfTime:
                at(b, first.bass, v);
                at(b + 10, half.bass, v - 8);
                at(b + 12, bassTone(half, 2), v - 8);
                break;
            case Bass::Cells: {
                // A rhythm cell a bar, picked from a few by position: held roots, a pushed
                // repeat, a climb to a chord tone; no octave jumps.
                const uint32_t pick = hash(uint32_t(r), 0xBA55u) % 4u;
                switch (pick) {
                    case 0:
                        at(b, first.bass, v);
                        at(b + 7, first.bass, v - 10);
                        at(b + 10, half.bass, v - 4);
                        break;
                    case 1:
                        at(b, first.bass, v);
                        at(b + 6, bassTone(first, 1), v - 8);
                        at(b + 8, half.bass, v - 2);
                        at(b + 14, bassTone(half, 2), v - 10);
                        break;
                    case 2:
                        at(b, first.bass, v);
                        at(b + 3, first.bass, v - 12);
                        at(b + 8, half.bass, v - 2);
                        at(b + 11, half.bass, v - 12);
                        break;
                    default:
                        at(b, first.bass, v);
                        at(b + 12, half.bass, v - 6);
                        break;
                }
                break;
            }
            case Bass::Pump:
                // Off-beat octaves under a syncopated root: the object section's engine.
                at(b, first.bass, v);
                at(b + 2, up(first.bass, 12), v - 10);
                at(b + 3, first.bass, v - 12);
                at(b + 6, up(first.bass, 12), v - 8);
                at(b + 8, half.bass, v - 2);
                at(b + 10, up(half.bass, 12), v - 10);
                at(b + 11, half.bass, v - 12);
                at(b + 13, up(half.bass, 12), v - 8);
                at(b + 14, bassTone(half, 2), v - 10);
                break;
        }
    }
}

// The echo repeats the line a dotted eighth later, quieter, from the other side.
constexpr int kEchoDelay = 3;
constexpr int kHalfRows = 32;

// A second voice a third under the line: the chord's tone three or four semitones below the
// note, or none where the chord has no such tone (the line's passing notes go unharmonised).
int thirdUnder(const Chord& chord, int pitch) {
    for (int d : {3, 4})
        for (uint8_t t : chord.voicing)
            if ((int(t) - (pitch - d)) % 12 == 0) return pitch - d;
    return -1;
}

// A descant on the echo channel: round, quieter than the line, each note swelling into a
// vibrato and falling away before the next.
void writeCounter(Score& s, int base, const Section& sec) {
    for (const MelodyNote& n : *sec.counter) {
        if ((sec.variation & kHarmony) && n.row >= kHalfRows) break;
        const int r = base + n.row;
        s.play(r, kEchoChannel, up(n.pitch, sec.shift + sec.key), kSoftLead, sec.leadVolume * 3 / 5);
        for (int k = 4; k < n.length; ++k) s.effect(r + k, kEchoChannel, kFxVibrato, uint8_t(0x60 | kVibratoDepth), true);
        for (int k = std::max(1, n.length - 4); k < n.length; ++k)
            s.volumeColumn(r + k, kEchoChannel, uint8_t(kVolSlideDown | 1));
    }
}

void writeMelody(Score& s, int base, const Section& sec, const Section* previous) {
    // A line that ran to the end of the last pattern stops where nothing takes over from it.
    if (previous && previous->melody && !sec.melody) s.release(base, kLeadChannel);
    if (previous && previous->melody && !(previous->variation & kEchoOff) &&
        (!sec.melody || (sec.variation & kEchoOff)) && !sec.counter)
        s.release(base + kEchoDelay, kEchoChannel);
    if (!sec.melody) return;
    if (sec.counter) writeCounter(s, base, sec);
    const Melody m = varied(*sec.melody, sec.turn, sec.variation);
    const bool echo = !(sec.variation & kEchoOff);
    for (size_t i = 0; i < m.size(); ++i) {
        const MelodyNote& n = m[i];
        const uint8_t pitch = up(n.pitch, sec.shift + sec.key);
        const int r = base + n.row;
        const int end = r + n.length;
        const bool legato = i + 1 < m.size() && m[i + 1].row == n.row + n.length;
        const bool last = i + 1 == m.size();
        // A one-row note on a beat is an appoggiatura and leans in; off the beat it is a grace.
        const int accent = n.row % 16 == 0 ? 4 : n.length == 1 ? (n.row % 4 == 0 ? 2 : -10) : 0;
        // The table's volumes are the line's shape; the lead plays them 1 dB down, so the
        // middle of the mix does not outweigh the bass, and is still the loudest melodic voice,
        // well above the arpeggio under it.
        const int volume = (sec.leadVolume + accent) * 9 / 10;
        s.play(r, kLeadChannel, pitch, sec.lead, volume);
        // Long notes reached by a small step glide in from the note before.
        if (i > 0 && n.length >= 6 && m[i - 1].row + m[i - 1].length == n.row) {
            const int interval = std::abs(int(n.pitch) - int(m[i - 1].pitch));
            if (interval > 0 && interval <= 5) s.effect(r, kLeadChannel, kFxTonePorta, 0x18, true);
        }
        // Held notes take a vibrato after a beat, from a shimmer to a quarter tone's width at most
        // (the instrument's own vibrato adds a little under it).
        if (n.length >= 6)
            for (int k = 3; k < n.length; ++k)
                s.effect(r + k, kLeadChannel, kFxVibrato, uint8_t(0x60 | std::min(1 + (k - 3) / 3, kVibratoDepth)));
        // A phrase's last long note dies away.
        if ((last || !legato) && n.length >= 8)
            for (int k = n.length - 4; k < n.length; ++k)
                s.volumeColumn(r + k, kLeadChannel, uint8_t(kVolSlideDown | 2));
        if (!legato && !last) s.release(end, kLeadChannel);
        // The restatement in the chorus's second pattern is sung in thirds on the echo's channel.
        if ((sec.variation & kHarmony) && n.row >= kHalfRows && n.length >= 2) {
            const int h = thirdUnder(chordAt(*sec.harmony, n.row), n.pitch);
            if (h >= 0) {
                s.play(r, kEchoChannel, up(uint8_t(h), sec.shift + sec.key), kSoftLead, sec.leadVolume / 2);
                for (int k = 4; k < n.length; ++k) s.effect(r + k, kEchoChannel, kFxVibrato, uint8_t(0x60 | kVibratoDepth), true);
            } else {
                s.release(r, kEchoChannel);
            }
            if (last || !legato) s.release(end, kEchoChannel);
        }
        // The echo answers only the notes of a beat or longer, well behind the line and an
        // octave under it, so the two do not blur into one voice.
        if (echo && n.length >= 4) {
            s.play(r + kEchoDelay, kEchoChannel, uint8_t(pitch - 12), kEcho, volume * 1 / 2);
            // The repeat of a held note fades under the line instead of holding beside it.
            if (n.length >= 6)
                for (int k = 2; k < n.length; ++k) s.slide(r + kEchoDelay + k, kEchoChannel, 0x01);
            if (!legato && !last) s.release(end + kEchoDelay, kEchoChannel);
        }
    }
}

// Each kind of section has one bar of kick and snare and one of hats, played the same in every
// bar; only the fourth bar of a phrase varies, with a fill into the next downbeat (and not even
// that where the section ends on a fill of its own). The open hat has fixed places: the
// off-beats of the second and fourth beats.
void writeDrums(Score& s, int base, const Section& sec) {
    auto hat = [&](int row, int volume, bool open = false) {
        s.hit(row, kHatChannel, open ? kOpenHat : kClosedHat, volume + jitter(row, kHatChannel, 3));
    };
    // Closed eighths with an open hat on the 'and' of two and four, and quiet sixteenths
    // between them that keep the bar moving without making it louder.
    auto eighths = [&](int b, int on, int off, int ghost = 8) {
        for (int r = 0; r < 16; r += 2) hat(b + r, r % 4 == 2 ? off : on, r == 6 || r == 14);
        for (int r = 1; r < 16; r += 2)
            if (r != 7 && r != 15) hat(b + r, ghost + (r % 4 == 3 ? 3 : 0));
    };
    // The lifted chorus: an open hat on every off-beat, closed sixteenths around them.
    auto lifted = [&](int b) {
        for (int r = 0; r < 16; ++r) {
            if (r % 4 == 2) hat(b + r, 30, true);
            else if (r % 4 != 3) hat(b + r, r % 4 == 0 ? 24 : 14);
        }
    };
    // In the thinned verses a quiet shaker on the tom's channel fills the sixteenths the hats
    // leave, leaning on the off-beats; a tom in a fill takes its place.
    auto shake = [&](int b) {
        if (sec.drums != Drums::Sparse && sec.drums != Drums::HalfTime) return;
        for (int r = 1; r < 16; r += 2)
            s.hit(b + r, kPercChannel, kShaker, (r % 4 == 3 ? 19 : 16) + jitter(b + r, kPercChannel, 2));
    };
    for (int bar = 0; bar < 4; ++bar) {
        const int b = base + bar * kBarRows;
        const bool fill = bar == 3 && sec.ending == Ending::None;
        shake(b);
        auto tom = [&](int row, uint8_t pitch, int volume) { s.play(b + row, kPercChannel, pitch, kTom, volume); };
        switch (sec.drums) {
            case Drums::None: break;
            case Drums::Hats:
                for (int r = 0; r < 16; ++r) hat(b + r, r % 4 == 2 ? 26 : r % 2 == 0 ? 16 : 8);
                break;
            case Drums::Groove:
            case Drums::Full:
            case Drums::Lift:
                // Four on the floor with a pushed kick before the third beat, the backbeat, and
                // closed sixteenths leaning into the backbeats.
                for (int r = 0; r < 16; r += 4) s.hit(b + r, kKickChannel, kKick, 64);
                s.hit(b + 10, kKickChannel, kKick, 40);
                s.hit(b + 4, kSnareChannel, kSnare, 62);
                s.hit(b + 12, kSnareChannel, kSnare, 62);
                if (sec.drums == Drums::Lift) {
                    lifted(b);
                } else {
                    eighths(b, 24, 34, 14);
                    for (int r : {3, 11}) s.effect(b + r, kHatChannel, kFxExtended, kExtNoteDelay | 1);
                }
                if (fill) {
                    s.hit(b + 11, kSnareChannel, kSnare, 20);
                    s.effect(b + 11, kSnareChannel, kFxExtended, kExtNoteDelay | 4);
                    s.hit(b + 14, kSnareChannel, kSnare, 30);
                    s.hit(b + 15, kSnareChannel, kSnare, 40);
                    // The fill's toms change from one pattern to the next, so a section's turn
                    // is not heard six times alike: down the kit, up it, pushed late, or split
                    // around the backbeat (a tom on row 12 sits under it, so the two do not
                    // pile up).
                    struct Tom {
                        int row;
                        uint8_t pitch;
                        int volume;
                    };
                    static const Tom kFills[4][4] = {
                        {{8, note(D, 4), 34}, {10, note(C, 4), 36}, {12, note(A, 3), 30}, {13, note(F, 3), 40}},
                        {{8, note(F, 3), 30}, {10, note(A, 3), 34}, {13, note(C, 4), 38}, {14, note(D, 4), 40}},
                        {{10, note(D, 4), 36}, {11, note(D, 4), 28}, {13, note(A, 3), 38}, {14, note(F, 3), 42}},
                        {{6, note(C, 4), 30}, {9, note(A, 3), 34}, {12, note(F, 3), 28}, {14, note(F, 3), 40}},
                    };
                    const int pattern = base / kRowsPerPattern;
                    for (const Tom& t : kFills[(pattern + pattern / 8) % 4]) tom(t.row, t.pitch, t.volume);
                }
                break;
            case Drums::HalfTime:
                s.hit(b, kKickChannel, kKick, 60);
                s.hit(b + 10, kKickChannel, kKick, 42);
                s.hit(b + 8, kSnareChannel, kSnare, 54);
                s.hit(b + 13, kSnareChannel, kSnare, 14);
                eighths(b, 20, 30, 10);
                if (fill) {
                    s.hit(b + 3, kKickChannel, kKick, 30);
                    s.hit(b + 14, kSnareChannel, kSnare, 24);
                    s.hit(b + 15, kSnareChannel, kSnare, 34);
                    tom(9, note(C, 4), 26);
                    tom(12, note(A, 3), 28);
                }
                break;
            case Drums::Sparse:
                // Half time with the hats stepped back: a kick on the downbeat and a pushed one
                // after the backbeat, the backbeat on the third beat, quiet off-beat hats.
                // A quiet kick answers the downbeat before the backbeat; ghost notes on the
                // snare and quiet sixteenths on the hats keep the thin bar moving.
                s.hit(b, kKickChannel, kKick, 58);
                s.hit(b + 6, kKickChannel, kKick, 34);
                s.hit(b + 11, kKickChannel, kKick, 40);
                s.hit(b + 8, kSnareChannel, kSnare, 50);
                s.hit(b + 5, kSnareChannel, kSnare, 12);
                s.hit(b + 14, kSnareChannel, kSnare, 10);
                for (int r = 0; r < 16; ++r)
                    if (r % 4 == 2) hat(b + r, r == 14 ? 26 : 22, r == 14);
                    else hat(b + r, r % 2 ? 12 : 24);
                if (fill) {
                    s.hit(b + 15, kSnareChannel, kSnare, 26);
                    tom(10, note(C, 4), 24);
                    tom(13, note(F, 3), 26);
                }
                break;
            case Drums::Ride: {
                // The groove's kick and snare under a ride: quarters with a skip before the
                // backbeats.
                for (int r = 0; r < 16; r += 4) s.hit(b + r, kKickChannel, kKick, 60);
                s.hit(b + 4, kSnareChannel, kSnare, 56);
                s.hit(b + 12, kSnareChannel, kSnare, 56);
                static const int kRideRows[] = {0, 4, 6, 8, 12, 14};
                for (int r : kRideRows)
                    s.hit(b + r, kHatChannel, kRide, (r % 4 == 0 ? 30 : 20) + jitter(b + r, kHatChannel, 3));
                if (fill) {
                    s.hit(b + 14, kKickChannel, kKick, 42);
                    s.hit(b + 15, kSnareChannel, kSnare, 30);
                    tom(13, note(A, 3), 30);
                }
                break;
            }
            case Drums::Offbeat:
                // Four on the floor under open hats on the off-beats, a closed one only on the
                // first beat of a bar: the hats breathe with the kick.
                for (int r = 0; r < 16; r += 4) s.hit(b + r, kKickChannel, kKick, 62);
                s.hit(b + 4, kSnareChannel, kSnare, 58);
                s.hit(b + 12, kSnareChannel, kSnare, 58);
                for (int r = 2; r < 16; r += 4) hat(b + r, 26, true);
                for (int r = 0; r < 16; ++r)
                    if (r % 4 != 2 && r % 4 != 3) hat(b + r, r == 0 ? 22 : 7);
                if (fill) {
                    s.hit(b + 14, kSnareChannel, kSnare, 20);
                    tom(13, note(A, 3), 30);
                }
                break;
            case Drums::Break: {
                // A broken beat: the kick skips past the half bar, a ghost snare after the third beat.
                static const int kKicks[] = {0, 6, 10};
                for (int r : kKicks) s.hit(b + r, kKickChannel, kKick, r == 0 ? 64 : 52);
                s.hit(b + 4, kSnareChannel, kSnare, 62);
                s.hit(b + 12, kSnareChannel, kSnare, 62);
                s.hit(b + 9, kSnareChannel, kSnare, 14 + jitter(b, kSnareChannel, 4));
                eighths(b, 22, 36, 9);
                hat(b + 7, 12);
                if (fill) {
                    s.hit(b + 14, kKickChannel, kKick, 44);
                    s.hit(b + 15, kSnareChannel, kSnare, 18);
                    s.effect(b + 15, kSnareChannel, kFxExtended, kExtNoteDelay | 3);
                    tom(11, note(D, 4), 40);
                }
                break;
            }
        }
    }
}

// The end of a phrase: row 63 always stays empty, so the next downbeat comes out of a breath.
void writeEnding(Score& s, int base, const Section& sec) {
    const int last = base + kRowsPerPattern - 1;
    const int fill = base + 56;
    switch (sec.ending) {
        case Ending::None: break;
        case Ending::TomRun: {  // down the toms under a snare crescendo
            s.clearRange(fill, last + 1, {kKickChannel, kSnareChannel, kHatChannel, kPercChannel});
            static const uint8_t kToms[4] = {note(A, 4), note(F, 4), note(D, 4), note(A, 3)};
            for (int i = 0; i < 7; ++i) {
                if (i % 2 == 0) s.play(fill + i, kPercChannel, kToms[i / 2], kTom, 44 + 3 * i);
                s.hit(fill + i, kSnareChannel, kSnare, 24 + 5 * i);
            }
            s.hit(fill, kKickChannel, kKick, 56);
            s.hit(fill + 4, kKickChannel, kKick, 56);
            break;
        }
        case Ending::SnareRoll: {
            // Eighths into sixteenths, then the tracker's retrigger doubling them, the same roll
            // at every chorus's end so it is heard as the chorus's own.
            // It stops a row early, so a hit on the next downbeat leaves it whole.
            const int length = 10;
            const int from = last - 1 - length;
            s.clearRange(from, last + 1, {kSnareChannel, kHatChannel, kPercChannel});
            for (int i = 0; i < length; ++i) {
                const int left = length - i;
                if (left > 8 && i % 2 == 1) continue;
                s.hit(from + i, kSnareChannel, kSnare, 20 + 40 * i / length);
                if (left <= 4) s.effect(from + i, kSnareChannel, kFxExtended, kExtRetrigger | 3);
            }
            break;
        }
        case Ending::Stutter:
            // Kick and snare together on a dotted eighth and the sixteenth after it, then
            // nothing: the stop comes two rows before the downbeat, whatever hits on it.
            s.clearRange(fill, last + 1, {kKickChannel, kSnareChannel, kHatChannel, kPercChannel});
            for (int r : {0, 3, 5}) {
                s.hit(fill + r, kKickChannel, kKick, 60);
                s.hit(fill + r, kSnareChannel, kSnare, 50 + 3 * r);
            }
            s.hit(fill + 5, kHatChannel, kOpenHat, 30);
            break;
        case Ending::Flams:  // flammed snares climbing through the toms
            s.clearRange(fill, last + 1, {kSnareChannel, kHatChannel, kPercChannel});
            for (int i = 0; i < 4; ++i) {
                const int r = fill + 2 * i;
                s.hit(r, kSnareChannel, kSnare, 36 + 6 * i);
                s.hit(r - 1, kSnareChannel, kSnare, 16);
                s.effect(r - 1, kSnareChannel, kFxExtended, kExtNoteDelay | 4);
                if (i < 3) s.play(r + 1, kPercChannel, up(note(D, 4), 3 * i), kTom, 40 + 4 * i);
            }
            break;
        case Ending::Roll:  // two bars of snare getting faster and louder over four on the floor
            for (int r = base + 32; r < last; r += 4) s.hit(r, kKickChannel, kKick, 44 + (r - base - 32) / 2);
            for (int r = base + 32; r < base + 48; r += 2)
                s.hit(r, kSnareChannel, kSnare, 20 + (r - base - 32));
            for (int r = base + 48; r < last; ++r) s.hit(r, kSnareChannel, kSnare, 32 + 2 * (r - base - 48));
            break;
        case Ending::Build:
            // The show's biggest lift: the last bar thins to a snare roll and the riser, the pad
            // sinks, and everything stops a row before the downbeat.
            s.clearRange(base + 48, last + 1,
                         {kKickChannel, kSnareChannel, kHatChannel, kPercChannel, kArpChannel});
            for (int r = base + 48; r < last; ++r) {
                s.hit(r, kSnareChannel, kSnare, 18 + 2 * (r - base - 48));
                if (r >= base + 56) s.effect(r, kSnareChannel, kFxExtended, kExtRetrigger | 2);
                if ((r - base) % 4 == 0) s.hit(r, kKickChannel, kKick, 40 + (r - base - 48));
            }
            for (int v = 0; v < 3; ++v)
                for (int r = base + 48; r < last; ++r) s.slide(r, kPadChannel + v, 0x02);
            s.release(base + 56, kLeadChannel);
            s.release(base + 59, kEchoChannel);
            s.release(base + 60, kBassChannel);
            s.clearRange(base + 61, last + 1, {kBassChannel});
            break;
        case Ending::Drop:
            // The kit stops for the last bar and the bass for its second half: the pad, the
            // line and the riser carry on alone into the next part's downbeat.
            s.clearRange(base + 48, last + 1, {kKickChannel, kSnareChannel, kHatChannel, kPercChannel});
            s.clearRange(base + 56, last + 1, {kBassChannel, kArpChannel});
            s.release(base + 56, kBassChannel);
            s.volumeColumn(base + 56, kArpChannel, 0x10);
            break;
        case Ending::Thin:
            // The picture fades to black over the second half: the beat leaves with it, the hats stay.
            s.clearRange(base + 32, last + 1, {kKickChannel, kSnareChannel, kPercChannel});
            for (int v = 0; v < 3; ++v)
                for (int r = base + 40; r < last; r += 2) s.slide(r, kPadChannel + v, 0x01);
            break;
    }
    if (sec.ending != Ending::None && sec.ending != Ending::Thin)
        s.clearRange(last, last + 1, {kKickChannel, kSnareChannel, kHatChannel, kPercChannel});
}

// The riser is a 2.6 s sample that swells to its end. Started with a sample offset, it ends
// exactly where the next hit should come out of a silent row.
constexpr int kRowFrames = 2646;  // 0.12 s at the sample's natural 22.05 kHz
constexpr int kRiserRows = 21;

void writeRiser(Score& s, int endRow, int volume, int earliest) {
    // Each riser has its own length, so the lifts do not all start on the same row.
    static const int kLengths[] = {kRiserRows, 12, 16, 10, 18};
    const int rows = kLengths[hash(uint32_t(endRow), 0x5EEBu) % 5u];
    const int start = std::max(endRow - rows, earliest);
    if (endRow - start < 8) return;
    const long long length = 57330;  // frames of the sweep sample
    const long long offset = std::max(0LL, length - (long long)(endRow - start) * kRowFrames);
    if (offset > 255 * 256) return;
    s.hit(start, kFxChannel, kSweep, volume);
    if (offset > 0) s.effect(start, kFxChannel, kFxSampleOffset, uint8_t((offset + 255) / 256), true);
    s.release(endRow, kFxChannel);
}

// The downbeat of an event: crash, kick, snare and the bass together, out of a row cleared
// for it. The arpeggio and the bass leave two rows early so their tails are gone too.
void writeHit(Score& s, int row, const Section& sec, int crash, bool biggest) {
    for (int r = row - 2; r < row; ++r)
        s.clearRange(r, r + 1, {kKickChannel, kSnareChannel, kHatChannel, kPercChannel, kArpChannel});
    s.clearRange(row - 4, row - 2, {kHatChannel});
    if (s.lastNoteRow(row - 2, kBassChannel, 2 * kRowsPerPattern) >= 0) s.release(row - 2, kBassChannel);
    s.clear(row - 1, kBassChannel);
    // No new melody note in the row before: a grace note there would blunt the hit.
    for (int ch : {kLeadChannel, kEchoChannel})
        if (s.inside(row - 1) && s.at(row - 1, ch).note != kXmNoNote && s.at(row - 1, ch).note != kXmKeyOff)
            s.clear(row - 1, ch);
    // The arpeggio's last note is silenced outright: its release would still ring.
    s.clear(row - 2, kArpChannel);
    s.volumeColumn(row - 2, kArpChannel, 0x10);
    if (s.inside(row - 1) && s.at(row - 1, kFxChannel).note == kXmNoNote) s.release(row - 1, kFxChannel);

    const Chord& chord = chordAt(*sec.harmony, row % kRowsPerPattern);
    s.hit(row, kFxChannel, kCrash, crash);
    s.hit(row, kKickChannel, kKick, 64);
    // On a downbeat the crash and the kick are the accent, and the groove's own bar goes on
    // under them; off the beat a snare and an open hat push the hit out of the bar.
    if (row % kBarRows != 0) s.hit(row, kSnareChannel, kSnare, 48);
    if (row % kBarRows != 0 || s.at(row, kHatChannel).note == kXmNoNote) s.hit(row, kHatChannel, kOpenHat, 36);
    s.play(row, kBassChannel, aboveTheKick(up(chord.bass, sec.key)), kBass, 56);
    if (biggest) s.play(row, kPercChannel, note(A, 3), kTom, 64);
}

struct HitPoint {
    int row;  // absolute row
    int crash;
    bool biggest;
    bool riser = true;  // a riser may lead into it when it starts a part
};

// Where the picture hits: the particle scenes' flashes and cuts, every crater camera event,
// and the title's letters landing.
constexpr int kLetterOrder = 3;
constexpr int kLetterLandingRows[] = {16, 28, 40};

std::vector<HitPoint> hitPoints() {
    std::vector<HitPoint> hits;
    const int particlesStart = showParts()[2].firstOrder * kRowsPerPattern;
    // The cut out of black into the particle scenes is the biggest hit of the tune, whether or
    // not the part's script places an event on that row.
    hits.push_back({particlesStart, 64, true});
    for (const SyncEvent& e : particleEvents()) {
        const std::string a = e.action;
        if (a == "FLASHWHITE" || a.rfind("CAMERA", 0) == 0) {
            const int row = e.order * kRowsPerPattern + e.row;
            hits.push_back({row, 64, row == particlesStart});
        }
    }
    for (const SyncEvent& e : craterEvents()) hits.push_back({e.order * kRowsPerPattern + e.row, 56, false});
    hits.push_back({kLetterOrder * kRowsPerPattern + kLetterLandingRows[0], 60, false});
    // The greetings come out of the particle scenes' fade to black on a downbeat of their own,
    // softer, and with no riser to break the fade.
    hits.push_back({showParts()[3].firstOrder * kRowsPerPattern, 44, false, false});
    std::sort(hits.begin(), hits.end(), [](const HitPoint& a, const HitPoint& b) { return a.row < b.row; });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const HitPoint& a, const HitPoint& b) { return a.row == b.row; }),
               hits.end());
    return hits;
}

// A drum accent for the knot's swell: tom and snare together, open hat over them.
void writeAccent(Score& s, int row) {
    s.play(row, kPercChannel, note(D, 4), kTom, 40);
    s.hit(row, kSnareChannel, kSnare, 48);
    s.hit(row, kHatChannel, kOpenHat, 40);
}

// The tease on the echo's channel, which is free in the title: round, swelling into a vibrato.
void writeTease(Score& s) {
    const Melody* lines[2] = {&kTease, &kTeaseAgain};
    for (int i = 0; i < 2; ++i) {
        const int base = (kTeaseOrder + i) * kRowsPerPattern;
        for (const MelodyNote& n : *lines[i]) {
            const int r = base + n.row;
            s.play(r, kEchoChannel, n.pitch, kSoftLead, 28 + 4 * i);
            for (int k = 4; k < n.length; ++k) s.effect(r + k, kEchoChannel, kFxVibrato, uint8_t(0x60 | kVibratoDepth), true);
        }
        const MelodyNote& last = lines[i]->back();
        for (int k = std::max(1, last.length - 4); k < last.length; ++k)
            s.volumeColumn(base + last.row + k, kEchoChannel, uint8_t(kVolSlideDown | 2));
        s.release(base + last.row + last.length, kEchoChannel);
    }
}

void writeLetterBounces(Score& s) {
    const int base = kLetterOrder * kRowsPerPattern;
    for (int i = 1; i < 3; ++i) {
        const int row = base + kLetterLandingRows[i];
        s.hit(row, kKickChannel, kKick, 64 - 10 * i);
        s.play(row, kPercChannel, note(D, 3), kTom, 60 - 10 * i);
    }
    s.play(base + kLetterLandingRows[0], kPercChannel, note(A, 3), kTom, 60);
}

void writeFinale(Score& s) {
    const int base = (kSongOrders - 1) * kRowsPerPattern;
    const int at = base + kFinalChordRow;
    const int key = kSections.back().key;
    s.hit(at, kFxChannel, kCrash, 48);
    s.hit(at, kKickChannel, kKick, 60);
    s.play(at, kLeadChannel, up(note(A, 4), key), kLead, 36);
    s.play(at, kEchoChannel, up(note(E, 5), key), kEcho, 20);
    s.play(at, kPercChannel, up(note(A, 3), key), kTom, 48);
    s.play(at, kBassChannel, up(note(A, 1), key), kBass, 56);
    // Nothing new sounds after the chord. It rings for a bar, the lead's vibrato deepening; then
    // every held voice fades from its own level to silence two rows before the song ends,
    // and the last row keys every channel off, so nothing is left sounding when the show stops.
    const int fadeFrom = at + kBarRows, fadeTo = base + kRowsPerPattern - 2, last = base + kRowsPerPattern - 1;
    for (int ch = 0; ch < kChannels; ++ch) {
        const bool held = ch == kLeadChannel || ch == kEchoChannel || ch == kBassChannel ||
                          (ch >= kPadChannel && ch < kPadChannel + 3);
        // The level the voice holds: its note's volume, or the swell's goal for a pad that swelled in.
        int level = 0;
        if (held) {
            const int from = s.lastNoteRow(at, ch, 2 * kRowsPerPattern);
            if (from >= 0) {
                const uint8_t v = s.at(from, ch).volume;
                level = v >= 0x10 && v <= 0x50 ? v - 0x10 : 64;
                if (ch >= kPadChannel && ch < kPadChannel + 3) level = std::max(level, kSections.back().padVolume * 5 / 6);
            }
        }
        for (int r = at + 1; r <= last; ++r) {
            s.clear(r, ch);
            if (level == 0 || r < fadeFrom || r > fadeTo) continue;
            if (r == fadeFrom) {
                s.volumeColumn(r, ch, uint8_t(0x10 + level));
                continue;
            }
            // Slow at first and quicker at the end, so the chord is heard almost to the last row.
            const auto along = [&](int row) {
                const double x = double(row - fadeFrom) / double(fadeTo - fadeFrom);
                return int(std::lround(level * (1.0 - x * x)));
            };
            const int step = along(r - 1) - along(r);
            if (step > 0) s.volumeColumn(r, ch, uint8_t(kFineVolDown | std::min(step, 15)));
        }
        s.release(last, ch);
    }
    for (int r = at + 6; r < base + kRowsPerPattern; ++r)
        s.effect(r, kLeadChannel, kFxVibrato, uint8_t(0x50 | std::min(1 + (r - at - 6) / 8, kVibratoDepth)), true);
    // Over the ringing chord the soft voice sings the hook's motif once more, and comes to rest
    // on the home note, which fades with the chord.
    const int from = at + kBarRows;
    for (int r = from; r <= fadeTo; ++r) s.at(r, kLeadChannel).volume = 0;
    int restAt = from;
    for (const MelodyNote& n : kHook) {
        if (n.row >= 2 * kBarRows) break;
        s.play(from + n.row, kLeadChannel, up(n.pitch, key), kSoftLead, 34 - n.row / 4);
        if (n.length >= 6)
            for (int k = 3; k < n.length; ++k) s.effect(from + n.row + k, kLeadChannel, kFxVibrato, uint8_t(0x50 | kVibratoDepth), true);
        restAt = from + n.row + n.length;
    }
    const int restLevel = 28;
    s.play(restAt, kLeadChannel, up(note(A, 4), key), kSoftLead, restLevel);
    for (int r = restAt + 1; r <= fadeTo; ++r) {
        const auto along = [&](int row) {
            const double x = double(row - restAt) / double(fadeTo - restAt);
            return int(std::lround(restLevel * (1.0 - x * x)));
        };
        const int step = along(r - 1) - along(r);
        XmCell& c = s.at(r, kLeadChannel);
        c.volume = step > 0 ? uint8_t(kFineVolDown | std::min(step, 15)) : 0;
    }
}

// The echo channel falls silent wherever it would sound a semitone from the line: a repeat
// that lands on the line's next note, or one the hits left behind when they cleared a note.
void silenceRubs(Score& s) {
    int lead = -1, echo = -1;
    for (int r = 0; r < kSongRows; ++r) {
        auto follow = [&](int ch, int& pitch) {
            const uint8_t n = s.at(r, ch).note;
            if (n == kXmKeyOff) pitch = -1;
            else if (n != kXmNoNote) pitch = n;
        };
        follow(kLeadChannel, lead);
        follow(kEchoChannel, echo);
        const int d = std::abs(lead - echo) % 12;
        if (lead >= 0 && echo >= 0 && (d == 1 || d == 11)) {
            s.release(r, kEchoChannel);
            echo = -1;
        }
    }
}

// Held notes that would sound sour are mended where they meet: a lead note a minor ninth (or a
// semitone) over a pad or bass note, or a bass a semitone over a pad tone without the major
// third that would make the two a major-seventh chord. A pad tone under the line glides (a tone
// portamento fast enough to land within a tick) to the line's own pitch class and back when the
// line moves on; a bass note gives way to the nearest pad tone that sits well with the line.
// Rubs of a single row are passing notes and stay.
bool rubsAbove(int hi, int lo) {
    const int d = hi - lo;
    return (d % 12 + 12) % 12 == 1 || std::abs(d) == 1;
}

void resolveRubs(Score& s) {
    struct Held {
        int pitch = -1, onset = -1;
    };
    constexpr int kUnder[4] = {kBassChannel, kPadChannel, kPadChannel + 1, kPadChannel + 2};
    Held lead, voice[4];
    auto follow = [&](int r, int ch, Held& h) {
        const XmCell& c = s.at(r, ch);
        if (c.note == kXmKeyOff) h = Held{};
        else if (c.note != kXmNoNote) {
            // A glide keeps the note's onset: it is the same note, moved.
            if (!(c.effect == kFxTonePorta && c.instrument == 0) || h.pitch < 0) h.onset = r;
            h.pitch = c.note;
        }
    };
    // Whether both channels still hold their notes on the next row.
    auto continues = [&](int r, int ch) { return s.inside(r + 1) && s.at(r + 1, ch).note == kXmNoNote; };
    auto padHolds = [&](int pc) {
        for (int v = 1; v < 4; ++v)
            if (voice[v].pitch >= 0 && ((voice[v].pitch - pc) % 12 + 12) % 12 == 0) return true;
        return false;
    };
    auto bassRubs = [&](int bass) {
        if (lead.pitch >= 0 && rubsAbove(lead.pitch, bass)) return true;
        bool third = false;
        for (int v = 1; v < 4; ++v) third = third || (voice[v].pitch >= 0 && ((voice[v].pitch - bass) % 12 + 12) % 12 == 4);
        for (int v = 1; v < 4; ++v) {
            if (voice[v].pitch < 0) continue;
            const int d = ((voice[v].pitch - bass) % 12 + 12) % 12;
            if (d == 1 || (d == 11 && !third)) return true;
        }
        return false;
    };
    for (int r = 0; r < kSongRows; ++r) {
        follow(r, kLeadChannel, lead);
        for (int v = 0; v < 4; ++v) follow(r, kUnder[v], voice[v]);
        // The pad gives way to the line.
        for (int v = 1; v < 4; ++v) {
            Held& p = voice[v];
            if (lead.pitch < 0 || p.pitch < 0 || !rubsAbove(lead.pitch, p.pitch)) continue;
            if (!continues(r, kLeadChannel) || !continues(r, kUnder[v])) continue;
            const int original = p.pitch;
            int moved = original - 2;
            while (((lead.pitch - moved) % 12 + 12) % 12 != 0) ++moved;
            XmCell& c = s.at(r, kUnder[v]);
            const bool struck = c.note != kXmNoNote && c.instrument != 0;
            c.note = uint8_t(moved);
            if (!struck) {
                c.effect = kFxTonePorta;
                c.param = 0xFF;
            }
            p.pitch = moved;
            // Back to the chord's own tone where the line moves on, if the pad still holds.
            int end = r + 1;
            while (s.inside(end) && s.at(end, kLeadChannel).note == kXmNoNote && s.at(end, kUnder[v]).note == kXmNoNote) ++end;
            if (s.inside(end) && s.at(end, kUnder[v]).note == kXmNoNote) {
                XmCell& back = s.at(end, kUnder[v]);
                back.note = uint8_t(original);
                back.effect = kFxTonePorta;
                back.param = 0xFF;
            }
        }
        // The bass gives way to the pad and the line.
        Held& b = voice[0];
        if (b.pitch < 0 || !bassRubs(b.pitch) || !continues(r, kBassChannel)) continue;
        if (lead.pitch >= 0 && rubsAbove(lead.pitch, b.pitch) && !continues(r, kLeadChannel)) continue;
        int best = -1;
        for (int d = 0; d <= 6 && best < 0; ++d)
            for (int cand : {b.pitch - d, b.pitch + d})
                if (best < 0 && cand >= note(A, 1) && cand <= std::max<int>(b.pitch, note(G, 2)) && padHolds(cand) &&
                    !bassRubs(cand))
                    best = cand;
        if (best < 0) {
            s.release(r, kBassChannel);
            b = Held{};
            continue;
        }
        const XmCell onset = s.at(b.onset, kBassChannel);
        XmCell& c = s.at(r, kBassChannel);
        if (c.note == kXmNoNote) {
            c = onset;
            c.effect = 0;
            c.param = 0;
        }
        c.note = uint8_t(best);
        b.pitch = best;
    }
}

// The lines against what sounds under them, a slide counted at the note it lands on: a lead
// note a major seventh over the bass (a natural against the chord's sharpened third, say) moves
// up to the bass's own tone where it is struck, unless the pad holds the bass's major third and
// makes the seventh a chord; an echo note a semitone from the line, a pad tone or the bass, or
// that major seventh over the bass, moves a semitone to where nothing rubs, or falls silent.
void mendLines(Score& s) {
    constexpr int kUnder[4] = {kBassChannel, kPadChannel, kPadChannel + 1, kPadChannel + 2};
    int under[4] = {-1, -1, -1, -1};
    int lead = -1, echo = -1;
    auto follow = [&](int r, int ch, int& pitch) {
        const uint8_t n = s.at(r, ch).note;
        if (n == kXmKeyOff) pitch = -1;
        else if (n != kXmNoNote) pitch = n;
    };
    auto seventhOverBass = [&](int line) {
        if (line < 0 || under[0] < 0 || ((line - under[0]) % 12 + 12) % 12 != 11) return false;
        for (int v = 1; v < 4; ++v)
            if (under[v] >= 0 && ((under[v] - under[0]) % 12 + 12) % 12 == 4) return false;
        return true;
    };
    auto echoRubs = [&](int e) {
        if (e < 0) return false;
        if (lead >= 0 && (std::abs(lead - e) % 12 == 1 || std::abs(lead - e) % 12 == 11)) return true;
        for (int u : under)
            if (u >= 0 && (rubsAbove(e, u) || std::abs(e - u) == 1)) return true;
        return seventhOverBass(e);
    };
    for (int r = 0; r < kSongRows; ++r) {
        for (int v = 0; v < 4; ++v) follow(r, kUnder[v], under[v]);
        follow(r, kLeadChannel, lead);
        XmCell& l = s.at(r, kLeadChannel);
        if (l.note != kXmNoNote && l.note != kXmKeyOff && seventhOverBass(lead)) {
            l.note = uint8_t(lead + 1);
            lead += 1;
        }
        follow(r, kEchoChannel, echo);
        if (!echoRubs(echo)) continue;
        XmCell& e = s.at(r, kEchoChannel);
        const bool struck = e.note != kXmNoNote && e.note != kXmKeyOff;
        int moved = -1;
        for (int cand : {echo + 1, echo - 1})
            if (struck && moved < 0 && !echoRubs(cand)) moved = cand;
        if (moved >= 0) {
            e.note = uint8_t(moved);
            echo = moved;
        } else {
            s.release(r, kEchoChannel);
            echo = -1;
        }
    }
}

// A pad tone a semitone over a line's note (the chord's major third under a melody that sings
// the minor one, say) falls silent where the two would sound together; the line carries the
// harmony there and the other two voices keep the chord. A doubled root under a line on its
// major seventh stays: that is the chord the bass and the line make.
void yieldToLines(Score& s) {
    int bass = -1;
    int pad[3] = {-1, -1, -1};
    int line[2] = {-1, -1};
    const int lines[2] = {kLeadChannel, kEchoChannel};
    auto follow = [&](int r, int ch, int& pitch) {
        const uint8_t n = s.at(r, ch).note;
        if (n == kXmKeyOff) pitch = -1;
        else if (n != kXmNoNote) pitch = n;
    };
    for (int r = 0; r < kSongRows; ++r) {
        follow(r, kBassChannel, bass);
        for (int v = 0; v < 3; ++v) follow(r, kPadChannel + v, pad[v]);
        for (int i = 0; i < 2; ++i) follow(r, lines[i], line[i]);
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 2; ++i)
                if (pad[v] >= 0 && line[i] >= 0 && ((line[i] - pad[v]) % 12 + 12) % 12 == 11 &&
                    (bass < 0 || (pad[v] - bass) % 12 != 0)) {
                    // A note still ringing from the last chord stops at the new one instead.
                    const uint8_t n = s.at(r, lines[i]).note;
                    const bool lineStruck = n != kXmNoNote && n != kXmKeyOff;
                    const uint8_t p = s.at(r, kPadChannel + v).note;
                    if (!lineStruck && p != kXmNoNote && p != kXmKeyOff) {
                        s.release(r, lines[i]);
                        line[i] = -1;
                    } else {
                        s.release(r, kPadChannel + v);
                        pad[v] = -1;
                    }
                }
    }
}

// A line's note still ringing when the chord changes under it stops there if it is a semitone
// (or a minor ninth) from a tone of the new chord: the lead's held note, the echo's repeat or
// the descant's last note would otherwise sour the downbeat they ring into. So does one a
// major seventh over the new bass where the pad does not make it a chord. An echo struck
// with the change and rubbing against it is left out.
void cutAtChanges(Score& s) {
    constexpr int kUnder[4] = {kBassChannel, kPadChannel, kPadChannel + 1, kPadChannel + 2};
    int under[4] = {-1, -1, -1, -1};
    int line[2] = {-1, -1};
    const int lines[2] = {kLeadChannel, kEchoChannel};
    auto follow = [&](int r, int ch, int& pitch) {
        const uint8_t n = s.at(r, ch).note;
        if (n == kXmKeyOff) pitch = -1;
        else if (n != kXmNoNote) pitch = n;
    };
    for (int r = 0; r < kSongRows; ++r) {
        bool change = false;
        for (int v = 0; v < 4; ++v) {
            const XmCell& c = s.at(r, kUnder[v]);
            change = change || (c.note != kXmNoNote && c.note != kXmKeyOff && c.instrument != 0);
            follow(r, kUnder[v], under[v]);
        }
        for (int l = 0; l < 2; ++l) {
            const bool held = s.at(r, lines[l]).note == kXmNoNote;
            follow(r, lines[l], line[l]);
            // The echo's repeat struck with the change gives way too; the lead's own notes are
            // mended where they are written.
            if (!change || (!held && lines[l] != kEchoChannel) || line[l] < 0) continue;
            bool third = false;
            for (int v = 1; v < 4; ++v) third = third || (under[v] >= 0 && ((under[v] - under[0]) % 12 + 12) % 12 == 4);
            const bool seventh = under[0] >= 0 && ((line[l] - under[0]) % 12 + 12) % 12 == 11 && !third;
            for (int u : under)
                if (seventh || (u >= 0 && rubsAbove(line[l], u))) {
                    s.release(r, lines[l]);
                    line[l] = -1;
                    break;
                }
        }
    }
}

// The bass makes room for the kick: a bass note struck with it starts lower and comes back
// to its level on the next row, once the kick's boom has passed.
constexpr int kDuckEighths = 6;

void duckUnderTheKick(Score& s) {
    for (int r = 0; r < kSongRows; ++r) {
        const XmCell& kick = s.at(r, kKickChannel);
        XmCell& bass = s.at(r, kBassChannel);
        if (kick.note == kXmNoNote || kick.note == kXmKeyOff || bass.note == kXmNoNote || bass.note == kXmKeyOff)
            continue;
        const int level = bass.volume >= 0x10 && bass.volume <= 0x50 ? bass.volume - 0x10 : 64;
        bass.volume = uint8_t(0x10 + level * kDuckEighths / 8);
        if (s.inside(r + 1) && s.at(r + 1, kBassChannel).note == kXmNoNote)
            s.volumeColumn(r + 1, kBassChannel, uint8_t(0x10 + level));
    }
}

// The hats' samples are made near full scale, bright and clean; the written volumes are the
// figure's shape, and the hats play them on a floor of ten at seven tenths of the rest, so the
// quietest sixteenth still drives and an accent stays under the kick.
void setHatLevels(Score& s) {
    for (int r = 0; r < kSongRows; ++r) {
        XmCell& c = s.at(r, kHatChannel);
        if ((c.instrument == kClosedHat || c.instrument == kOpenHat) && c.volume >= 0x10 && c.volume <= 0x50)
            c.volume = uint8_t(0x10 + std::min(40, 10 + ((c.volume - 0x10) * 7 + 5) / 10));
    }
}

// The show's renderer adds 3 dB, and the loudest hits must keep a decibel of room.
constexpr uint8_t kGlobalVolume = 64;

// Where each channel sits in the stereo picture (0 left .. 255 right).
constexpr std::array<uint8_t, kChannels> kPan = {0x80, 0x78, 0xA0, 0x64, 0x80, 0x50,
                                                 0x80, 0xB0, 0x5C, 0x74, 0xAC, 0x80};

// A note with an instrument number puts the channel back to its sample's panning; where that
// is not the channel's place, the note sets the place again. Everywhere else the panning is
// left alone.
void placeInStereo(Score& s, const std::vector<XmInstrument>& bank) {
    for (int ch = 0; ch < kChannels; ++ch) {
        int current = 0x80;
        for (int r = 0; r < kSongRows; ++r) {
            XmCell& c = s.at(r, ch);
            if (c.instrument == 0 || c.instrument > bank.size() || bank[c.instrument - 1].samples.empty())
                continue;
            current = bank[c.instrument - 1].samples[0].panning;
            if (current == kPan[size_t(ch)]) continue;
            if (c.effect == 0 && c.param == 0) {
                c.effect = kFxPan;
                c.param = kPan[size_t(ch)];
                current = kPan[size_t(ch)];
            }
        }
    }
}

}  // namespace

XmModule composeTune() {
    XmModule m;
    m.name = "vellatrox";
    m.channels = kChannels;
    m.tempo = kTicksPerRow;
    m.bpm = kBeatsPerMinute;
    m.instruments = makeInstruments();

    Score s;
    for (int order = 0; order < kSongOrders; ++order) {
        const Section& sec = kSections[size_t(order)];
        const Section* previous = order > 0 ? &kSections[size_t(order - 1)] : nullptr;
        const Section* next = order + 1 < kSongOrders ? &kSections[size_t(order + 1)] : nullptr;
        const int base = order * kRowsPerPattern;
        writePad(s, base, sec, previous);
        writeArp(s, base, sec);
        writeBass(s, base, sec, next);
        writeMelody(s, base, sec, previous);
        writeDrums(s, base, sec);
        for (int bar = 0; bar < 4; ++bar)
            if (!((sec.drumBars >> bar) & 1u))
                s.clearRange(base + bar * kBarRows, base + (bar + 1) * kBarRows,
                             {kKickChannel, kSnareChannel, kPercChannel});
        // The thinned verses keep their kick, snare and toms a step back, so the choruses arrive
        // as peaks; the hats and the shaker keep driving over them, and the fill at a phrase's
        // end comes in at full strength.
        const int kit = sec.kitEighths != 0 ? sec.kitEighths : sec.bass == Bass::Cells ? 6 : 8;
        if (kit != 8)
            for (int r = base; r < base + kRowsPerPattern; ++r)
                for (int ch : {kKickChannel, kSnareChannel, kPercChannel}) {
                    XmCell& c = s.at(r, ch);
                    if (c.instrument == kShaker) continue;
                    if (c.volume >= 0x10 && c.volume <= 0x50) c.volume = uint8_t(0x10 + (c.volume - 0x10) * kit / 8);
                }
        writeEnding(s, base, sec);
        if (sec.crash) {
            s.hit(base, kFxChannel, kCrash, 52);
            s.hit(base, kKickChannel, kKick, 64);
        } else if (order > 0 && sec.drums == Drums::Break && previous->drums != Drums::Break) {
            // A new groove without a cymbal: the kick and an open hat mark its downbeat.
            s.hit(base, kKickChannel, kKick, 64);
            s.hit(base, kHatChannel, kOpenHat, 40);
        }
    }
    for (const SyncEvent& e : particleEvents())
        if (std::string(e.action) == "BIGGERTORUS") writeAccent(s, e.order * kRowsPerPattern + e.row);
    writeLetterBounces(s);
    writeTease(s);

    // Risers only lead into a new part of the show: into a hit point that starts one (with
    // room before it since the last hit), and into each section that asks for one.
    std::vector<HitPoint> hits = hitPoints();
    auto startsPart = [](int row) {
        for (const ShowPart& p : showParts())
            if (row == p.firstOrder * kRowsPerPattern) return true;
        return false;
    };
    int lastHit = -kRowsPerPattern;
    for (const HitPoint& h : hits) {
        if (h.riser && startsPart(h.row)) writeRiser(s, h.row - 1, 44, lastHit + 2);
        lastHit = h.row;
    }
    for (int order = 1; order < kSongOrders; ++order) {
        const int row = order * kRowsPerPattern;
        if (!kSections[size_t(order - 1)].riser) continue;
        if (std::any_of(hits.begin(), hits.end(), [&](const HitPoint& h) { return h.row == row; })) continue;
        writeRiser(s, row - 1, 44, row - kRowsPerPattern);
    }
    for (const HitPoint& h : hits)
        writeHit(s, h.row, kSections[size_t(h.row / kRowsPerPattern)], h.crash, h.biggest);
    silenceRubs(s);
    resolveRubs(s);
    mendLines(s);
    cutAtChanges(s);
    duckUnderTheKick(s);
    setHatLevels(s);
    writeFinale(s);
    yieldToLines(s);
    placeInStereo(s, m.instruments);
    // The mix is made at full scale; the global volume brings it to the show's level.
    s.effect(0, kFxChannel, kFxGlobalVolume, kGlobalVolume, true);

    m.patterns = s.take();
    for (int order = 0; order < kSongOrders; ++order) m.orders.push_back(uint8_t(order));
    return m;
}

}  // namespace music

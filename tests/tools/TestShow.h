#pragma once
#include <cstdint>
#include <string>

class Demo;

// A small show for the capture's tests, shaped like the end of the real one: three parts, the
// first two joined by a 4-second cross-fade, the last two meeting with a cut.
//
// Each part paints its colour over the whole frame and writes its state into the first rows,
// one word per bit (white for 1, black for 0), so a test can read from a single frame how the
// show got there:
//   row 0: how many frames the part drew before this one (parts carry state),
//   row 1: the show time it was asked to draw, in whole milliseconds,
//   row 2: how many sync events it has received.
namespace testshow {

constexpr uint32_t kColours[3] = {0x00C04020, 0x002060C0, 0x0030A030};
constexpr const char* kLabels[3] = {"alpha", "beta", "gamma"};
// The time script: the parts end at these times; the cross-fade runs from 4 to 8 s.
constexpr double kEnds[3] = {8.0, 11.0, 13.0};
// The second part's one sync event, at (order 1, row 8): 7.68 + 8 * 0.12 = 8.64 s.
constexpr int kEventOrder = 1, kEventRow = 8;
constexpr double kEventTime = 8.64;
constexpr double kRowSeconds = 0.12;  // speed 6 at 125 BPM
constexpr int kBits = 32;             // words per state row

Demo* build();

// Writes "gurka.tsc" and "music/demotune18.xm" (two 64-row patterns of a looping tone) into
// folder, which must exist. Returns false when a file cannot be written.
bool writeDataTree(const std::string& folder);

// The module's bytes, for tests that render it themselves.
std::string moduleBytes();

// Reads the number stored in a state row (kBits words from row's first pixel).
uint32_t readRow(const uint32_t* row);

}  // namespace testshow

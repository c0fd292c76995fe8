#pragma once
#include <cstddef>
#include <cstdint>

// One entry per reader of the show's data files. Each takes a whole file as bytes, runs it
// through the same reader the show uses, and returns 0 (libFuzzer's convention). The same
// functions serve the libFuzzer binaries, the plain replay program and the regression tests,
// so a crashing input found by a fuzzer replays through exactly the code that failed.
//
// Some targets read a few leading bytes as the caller's arguments (the picture size a part
// asks for, the target bitmap): see each target's comment. Seed corpora carry those bytes.

int fuzzPcx(const uint8_t* data, size_t size);
int fuzzJpeg(const uint8_t* data, size_t size);
int fuzzLwo(const uint8_t* data, size_t size);
int fuzzLws(const uint8_t* data, size_t size);
int fuzzTimeScript(const uint8_t* data, size_t size);
int fuzzSyncScript(const uint8_t* data, size_t size);
int fuzzModule(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;  // also the fixture folder and the fuzzer's executable suffix
    int (*run)(const uint8_t* data, size_t size);
};

// Every target, in a fixed order; ends with {nullptr, nullptr}.
extern const FuzzTarget kFuzzTargets[];

// The target of that name, or null.
const FuzzTarget* findFuzzTarget(const char* name);

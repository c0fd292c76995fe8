// libFuzzer's entry point for one target, chosen at compile time by VT_FUZZ_TARGET.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return VT_FUZZ_TARGET(data, size); }

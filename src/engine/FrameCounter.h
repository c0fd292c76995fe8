#pragma once
#include <cstdint>

// The depth bias of the whole program, shared by every scene: each scene render draws with the
// current value and then adds one; the render that finds (value & 0x2F) == 0 restarts it at 0
// and clears its driver's depth buffer. Since 1/z never exceeds 0.25 in front of the near
// plane, a later render's pixels always beat an earlier one's until the next clear.
extern int32_t frameCounter;

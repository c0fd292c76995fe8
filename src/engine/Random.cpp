/*
 * Steps one shared state and returns numbers from 0 to 32767.
 */
#include "engine/Random.h"

namespace {
uint32_t state = 1;
}

int32_t randomNumber() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

void resetRandom() { state = 1; }

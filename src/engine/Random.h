#pragma once
#include <cstdint>

// The program's one pseudo-random sequence: a 32-bit linear congruential state starting at 1,
// state = state * 214013 + 2531011 (mod 2^32), each draw returning (state >> 16) & 0x7FFF.
// Parts draw from it in the order they initialise, so a part's numbers depend on what was drawn
// before it; the show never reseeds.
int32_t randomNumber();

// Back to the starting state, so a test can see the sequence from its beginning.
void resetRandom();

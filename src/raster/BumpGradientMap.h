#pragma once

class Bitmap;

// Turns a height image (its blue bytes, read as a 256 x 256 tile with row stride 256) into the
// gradient map that drawBumpEnvironment reads: per texel the central differences, halved, of
// the heights to the left and right (gx) and above and below (gy), wrapping at the borders.
// Each word holds gy in bits 0-7 and gx in bits 16-23 as 8-bit two's complement; gy is added
// into the word as a 32-bit value, so a negative gy borrows one from gx: bits 16-23 then hold
// gx - 1. The bump filler reads the map exactly as it is made here.
// Returns a new 256 x 256 bitmap owned by the caller.
Bitmap* makeBumpGradientMap(const Bitmap* heights);

#pragma once

// pi and a whole turn, in double precision, for every angle in the show.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = kPi / 2.0;
// The same in single precision, for code that works in floats.
constexpr float kPiF = float(kPi);

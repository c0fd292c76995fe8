/*
 * Checks the frame rate that seconds() divides by.
 */
#include "runtime/FrameClock.h"

#include <stdexcept>
#include <string>

FrameClock::FrameClock(double fps) : fps_(fps) {
    // The negated test also rejects NaN.
    if (!(fps > 0.0))
        throw std::invalid_argument("FrameClock: frames per second must be positive, got " +
                                    std::to_string(fps));
}

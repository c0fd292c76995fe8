#pragma once
#include <cstdlib>

// SDL picks its drivers when a subsystem starts: tests run without a screen or a sound card.
inline void useDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

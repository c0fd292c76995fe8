#pragma once
#include "assets/music/XmModule.h"

// The show's soundtrack: an A-minor piece in 33 patterns of 64 rows that follows the show's
// parts (see ShowTiming.h), with every sample made by the synthesiser.
namespace music {

constexpr int kChannels = 12;

XmModule composeTune();

}  // namespace music

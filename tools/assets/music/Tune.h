#pragma once
#include "assets/music/XmModule.h"

// The show's soundtrack: an A-minor piece in 33 patterns of 64 rows that follows the show's
// parts (see ShowTiming.h), with every sample made by the synthesiser.
namespace music {

// The channel plan: drums on the first four, then the band.
enum Channel {
    kKickChannel, kSnareChannel, kHatChannel, kPercChannel, kBassChannel,
    kPadChannel,  // three channels, one per chord tone
    kArpChannel = kPadChannel + 3, kLeadChannel, kEchoChannel, kFxChannel,
    kChannels
};

XmModule composeTune();

}  // namespace music

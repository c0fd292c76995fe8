#pragma once
#include "assets/music/XmModule.h"

// The show's soundtrack: a piece in A minor (its environment-object section a tone higher) in
// 33 patterns of 64 rows that follows the show's parts and hits on their events (see
// ShowTiming.h), with every sample made by the synthesiser.
namespace music {

// The channel plan: drums on the first four, then the band.
enum Channel {
    kKickChannel,
    kSnareChannel,
    kHatChannel,
    kPercChannel,
    kBassChannel,
    kPadChannel,  // three channels, one per chord tone
    kArpChannel = kPadChannel + 3,
    kLeadChannel,
    kEchoChannel,
    kFxChannel,
    kChannels
};

XmModule composeTune();

}  // namespace music

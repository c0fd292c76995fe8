#pragma once
#include <cstdint>
#include <vector>

#include "assets/music/XmModule.h"

// The soundtrack's instrument bank, every sample synthesised here. Instrument numbers are
// the 1-based numbers the patterns use.
namespace music {

enum Instrument : uint8_t {
    kKick = 1,
    kSnare,
    kClosedHat,
    kOpenHat,
    kCrash,
    kSweep,
    kTom,
    kBass,
    kPad,
    kArp,
    kLead,
    kEcho,        // the lead's darker double, for the echo channel
    kBrightLead,  // the environment object's lead: wider, with a moving pulse
    kSoftLead,    // the greetings' lead: round and breathing
    kRide,        // a ride cymbal: a longer, darker wash with a ping
    kShaker,      // a soft shaker for the sixteenths between the hats
    kInstrumentCount = kShaker
};

// Tracker note that plays a drum or effect sample at the rate it was made at.
constexpr uint8_t kNaturalNote = 49;  // C-4

// The bank in instrument-number order (element 0 is instrument 1).
std::vector<XmInstrument> makeInstruments();

// Sets relativeNote and finetune so that C-4 (note 49) sounds at 261.63 Hz, middle C, for a
// sample whose fundamental at its natural 44.1 kHz rate is fundamentalHz. Unpitched samples
// pass 261.63 and so play at their natural rate on C-4.
void tuneSample(XmSample& sample, double fundamentalHz);

}  // namespace music

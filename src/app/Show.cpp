#include "app/Show.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/FrameCounter.h"
#include "engine/Random.h"

#include "parts/CraterPart.h"
#include "parts/CreditsPart.h"
#include "parts/EndingPart.h"
#include "parts/EnvironmentObjectPart.h"
#include "parts/GreetingsPart.h"
#include "parts/ParticleScenesPart.h"
#include "parts/TitlePart.h"
#include "runtime/CrossFade.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/FadeToBlack.h"
#include "runtime/PictureTransition.h"
#include "runtime/Transition.h"

namespace {

// The show's frame: every part draws into a picture this size.
constexpr int kFrameWidth = 512;
constexpr int kFrameHeight = 256;
constexpr int kFrameBits = 32;

// How long each transition lasts, in seconds, by the gap it fills (see createTransition).
constexpr float kTransitionSeconds[] = {7.0f, 3.0f, 5.0f, 4.0f, 4.0f};

// The part of each show position.
//   0  title, rotozoom and flare    (data folder part1)
//   1  bull over the crater         (part3)
//   2  particle scenes              (part2)
//   3  greetings                    (part6)
//   4  credits                      (part4)
//   5  environment-mapped object    (part5)
//   6  ending                       (part7)
DemoPart* createPart(int position) {
    switch (position) {
        case 0: return new TitlePart;
        case 1: return new CraterPart;
        case 2: return new ParticleScenesPart;
        case 3: return new GreetingsPart;
        case 4: return new CreditsPart;
        case 5: return new EnvironmentObjectPart;
        case 6: return new EndingPart;
    }
    return nullptr;
}

// The transition after show position gap (between parts gap and gap + 1), with its length in
// seconds; null after the fifth: the last two parts meet with a cut.
Transition* createTransition(int gap) {
    Transition* t = nullptr;
    switch (gap) {
        case 0: t = new PictureTransition("transitions/vellatrox512x256.pcx", kFrameWidth, kFrameHeight); break;
        case 1:
        case 2: t = new FadeToBlack; break;
        case 3:
        case 4: t = new CrossFade; break;
        default: return nullptr;
    }
    t->duration = kTransitionSeconds[gap];
    return t;
}

}  // namespace

Demo* buildShow() {
    resetRandom();
    frameCounter = 0;
    Demo* demo = new Demo(kFrameWidth, kFrameHeight, kFrameBits, 0);  // windowed 0: the show runs full screen
    for (int i = 0; i < kShowParts; ++i) demo->addPart(createPart(i));
    for (int gap = 0; Transition* t = createTransition(gap); ++gap) demo->addTransition(t);
    return demo;
}

void destroyShow(Demo* demo) {
    if (!demo) return;
    for (int k = 0; k < demo->transitionCount; ++k) delete demo->transitions[k];
    for (int i = 0; i < demo->partCount; ++i) delete demo->parts[i];
    delete demo;
}

void destroyShowQuietly(Demo* demo) {
    if (!demo) return;
    std::fflush(stdout);
    const int kept = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (kept < 0 || null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
        // No way to set the lines aside: the show stays, as it would without a teardown.
        if (kept >= 0) ::close(kept);
        if (null >= 0) ::close(null);
        return;
    }
    ::close(null);
    destroyShow(demo);
    std::fflush(stdout);
    ::dup2(kept, STDOUT_FILENO);
    ::close(kept);
}

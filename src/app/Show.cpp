#include "app/Show.h"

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
    float seconds = 0.0f;
    switch (gap) {
        case 0:
            t = new PictureTransition("transitions/vellatrox512x256.pcx", 512, 256);
            seconds = 7.0f;
            break;
        case 1:
            t = new FadeToBlack;
            seconds = 3.0f;
            break;
        case 2:
            t = new FadeToBlack;
            seconds = 5.0f;
            break;
        case 3:
            t = new CrossFade;
            seconds = 4.0f;
            break;
        case 4:
            t = new CrossFade;
            seconds = 4.0f;
            break;
        default: return nullptr;
    }
    t->duration = seconds;
    return t;
}

}  // namespace

Demo* buildShow() {
    Demo* demo = new Demo(512, 256, 32, 0);  // windowed 0: the show runs full screen
    for (int i = 0; i < kShowParts; ++i) demo->addPart(createPart(i));
    for (int gap = 0; Transition* t = createTransition(gap); ++gap) demo->addTransition(t);
    return demo;
}

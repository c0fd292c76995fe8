#include "runtime/Show.h"

#include "runtime/CrossFade.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/FadeToBlack.h"
#include "runtime/PictureTransition.h"
#include "runtime/Transition.h"

#include "parts/CraterPart.h"
#include "parts/CreditsPart.h"
#include "parts/EndingPart.h"
#include "parts/GreetingsPart.h"
#include "parts/TitlePart.h"

namespace {

// The part of each show position. Parts join the show here as they are written; until then a
// slot stays null and the show runs without that part.
//   0  title, rotozoom and flare    (data folder part1)
//   1  bull over the crater         (part3)
//   2  particle scenes              (part2)
//   3  greetings                    (part6)
//   4  credits                      (part4)
//   5  environment-mapped object    (part5)
//   6  ending                       (part7)
DemoPart* createPart(int position) {
    switch (position) {
        case 0:
            return new TitlePart;
        case 1:
            return new CraterPart;
        case 3:
            return new GreetingsPart;
        case 4:
            return new CreditsPart;
        case 6:
            return new EndingPart;
        default:
            return nullptr;
    }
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
        default:
            return nullptr;
    }
    t->duration = seconds;
    return t;
}

// Holds the place of a transition whose parts are not both in the show, so the transitions
// after it keep their indexes. It lasts no time: the loop never lets it draw.
class Cut : public Transition {
public:
    Cut() { duration = 0.0f; }
    void init(float, float endTime, DemoPart*, DemoPart*, Bitmap*) override {
        start = endTime;
        end = endTime;
    }
};

}  // namespace

Demo* buildShow() {
    DemoPart* parts[kShowParts];
    for (int i = 0; i < kShowParts; ++i)
        parts[i] = createPart(i);
    return buildShow(parts);
}

Demo* buildShow(DemoPart* const parts[kShowParts]) {
    Demo* demo = new Demo(512, 256, 32, 0);  // windowed 0: the show runs full screen

    int positions[kShowParts];  // show position of each part added
    int count = 0;
    for (int i = 0; i < kShowParts; ++i) {
        if (!parts[i]) continue;
        demo->addPart(parts[i]);
        positions[count++] = i;
    }

    // transitions[k] joins the k-th and (k+1)-th parts added. Cuts stand in for gaps whose
    // parts are not neighbours in the show; trailing cuts are left out (a missing transition
    // is a cut already).
    Transition* joins[kShowParts] = {};
    int last = -1;
    for (int k = 0; k + 1 < count; ++k) {
        if (positions[k + 1] == positions[k] + 1) joins[k] = createTransition(positions[k]);
        if (joins[k]) last = k;
    }
    for (int k = 0; k <= last; ++k)
        demo->addTransition(joins[k] ? joins[k] : new Cut);
    return demo;
}

#pragma once
#include <cstdint>

#include "runtime/DemoPart.h"

class Demo;

// A part seen through a thin wrapper that notes each time it draws, so the capture can say
// which parts are on screen in a frame (one alone, two during a transition) without deciding
// that itself: the runner and its transitions decide, the wrapper only watches.
//
// The runner reads the wrapper's end and actions; the part reads its own start and end. So
// init hands the times from the time script on to the part before it initialises, and then
// takes the part's action table and label back.
class WatchedPart : public DemoPart {
public:
    // drawn: bit index is set whenever the part renders.
    WatchedPart(DemoPart* part, int index, uint32_t* drawn);

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override { part_->onAction(action); }

    DemoPart* part() const { return part_; }

private:
    DemoPart* part_;
    uint32_t bit_;
    uint32_t* drawn_;
};

// Puts every part of the demo (at most 16, one bit each) behind a WatchedPart. Call before the
// show runs. The wrappers, like the parts, live as long as the process.
void watchParts(Demo& demo, uint32_t* drawn);

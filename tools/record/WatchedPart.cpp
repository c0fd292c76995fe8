#include "WatchedPart.h"

#include "runtime/Demo.h"

// Part 3 gets bit 1 << 3 = 8, the same bit Recorder::caption tests.
WatchedPart::WatchedPart(DemoPart* part, int index, uint32_t* drawn)
    : part_(part), bit_(1u << index), drawn_(drawn) {
    label = part->label;
    start = part->start;
    end = part->end;
}

void WatchedPart::init(Bitmap* frame) {
    part_->start = start;
    part_->end = end;
    part_->init(frame);
    actions = part_->actions;
    label = part_->label;
}

void WatchedPart::render(Bitmap* target, float t) {
    *drawn_ |= bit_;
    part_->render(target, t);
}

void watchParts(Demo& demo, uint32_t* drawn) {
    static_assert(Demo::kMaxParts <= 32, "one bit per part");
    for (int i = 0; i < demo.partCount; ++i) demo.parts[i] = new WatchedPart(demo.parts[i], i, drawn);
}

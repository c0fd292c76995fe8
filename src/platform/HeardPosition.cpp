#include "platform/HeardPosition.h"

void HeardPosition::reset(int order, int row) {
    newest_ = 0;
    count_ = 1;
    ring_[0] = Entry{0, Position{order, row}};
}

void HeardPosition::rendered(int64_t endFrame, int order, int row) {
    const Position& last = ring_[newest_].position;
    if (last.order == order && last.row == row) return;
    // The change happened somewhere in the chunk; its last frame is the first we know of.
    newest_ = (newest_ + 1) % kSize;
    ring_[newest_] = Entry{endFrame - 1, Position{order, row}};
    if (count_ < kSize) ++count_;
}

HeardPosition::Position HeardPosition::at(int64_t frame) const {
    int i = newest_;
    for (int n = 1; n < count_ && ring_[i].frame > frame; ++n) i = (i + kSize - 1) % kSize;
    return ring_[i].position;
}

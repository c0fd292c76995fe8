#include "app/MutedMusic.h"

#include "runtime/Clock.h"

void MutedMusic::follow() {
    player_.advanceTo(clock_.seconds());
    dropped_.clear();  // keeps its capacity: no allocation once it has held a frame's sound
    player_.takeSamples(dropped_);
}

int MutedMusic::currentOrder() {
    follow();
    return player_.currentOrder();
}

int MutedMusic::currentRow() {
    follow();
    return player_.currentRow();
}

/*
 * Gives a channel its own copy of a key list and the spline that reads it.
 */
#include "engine/KeyVector.h"
#include <cstdio>

keyVector::~keyVector() { std::printf("deallocated a keyVector \n"); }

void keyVector::setKeys(const KeyList& list) {
    auto copy = std::make_unique<KeyList>();
    for (int32_t i = 0; i < list.count(); ++i) copy->push(list.get(i));
    // The new spline replaces the old one before the list the old one pointed to is freed.
    spline = std::make_unique<Spline>(copy.get());
    keys = std::move(copy);
}

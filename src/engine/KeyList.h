#pragma once
#include <cstdint>
#include "engine/Vector.h"

// A bounded list of pointers: 100 slots, a silent refusal when full. Keyframe channels keep
// their keys in one; the scene builder uses the same list for its other collections.
template <typename T>
class PointerList {
public:
    static constexpr int32_t capacity = 100;

    // Appends p and returns 0; returns -1 and changes nothing when the list is full.
    int32_t push(T* p) {
        if (count_ >= capacity) return -1;
        items_[count_++] = p;
        return 0;
    }

    // The pointer at i, or null when i is not below count (negative i included).
    T* get(int32_t i) const {
        if (i < 0 || i >= count_ || i >= capacity) return nullptr;  // the last test tells the compiler
        return items_[i];
    }
    int32_t count() const { return count_; }

private:
    T* items_[capacity] = {};
    int32_t count_ = 0;
};

// One keyframe of a channel: a value at a frame number. linear = 1 makes the segment that ends
// at this key a straight line; 0 makes it a spline segment. Keys are made by whoever builds the
// channel and live as long as the program.
struct Key {
    Vector value;
    double time = 0.0;  // scene frames, not seconds
    int32_t linear = 0;

    Key() = default;
    Key(const Vector& value_, double time_, int32_t linear_) : value(value_), time(time_), linear(linear_) {}
};

using KeyList = PointerList<Key>;

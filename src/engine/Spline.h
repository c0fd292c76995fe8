#pragma once
#include "engine/KeyList.h"
#include "engine/Vector.h"

// Evaluates one keyframe channel: finds the segment of keys around a frame time and interpolates
// it, as a Kochanek-Bartels Hermite spline or, for segments whose end key is marked linear, as a
// straight line. It refers to the channel's key list and owns nothing.
class Spline {
public:
    explicit Spline(const KeyList* keys) : keys_(keys) {}

    // The interpolated value at frame time t. A time outside the keys, or a list of one key,
    // holds the nearest key's value; an empty list gives (0, 0, 0).
    Vector evaluate(double t) const;

    // The key i + offset, where i starts the last segment [k[i], k[i+1]] that holds t, clamped
    // into the list; the first key when no segment holds t. Needs at least one key.
    const Key& find(double t, int offset) const { return neighbour(segmentStart(t), offset); }

    // Kochanek-Bartels interpolation of the segment P0..P1 with neighbours Pm and P2 and
    // tcb = (tension, continuity, bias). Tangents are not rescaled for unequal key spacing.
    static Vector hermite(const Key& pm, const Key& p0, const Key& p1, const Key& p2, double t,
                          const Vector& tcb);

    // The straight segment S0..S1 at whole frames: t, the span and the elapsed time are
    // truncated to integers and the fraction is single precision, so the value holds between
    // two whole frames.
    static Vector linear(const Key& s0, const Key& s1, double t);

private:
    // The start of the last segment that holds t, or -1. Every segment is tested, so at a time
    // equal to an inner key the segment that starts there wins.
    int32_t segmentStart(double t) const;
    const Key& neighbour(int32_t start, int offset) const;

    const KeyList* keys_;
};

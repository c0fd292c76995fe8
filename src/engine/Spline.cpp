#include "engine/Spline.h"

#include <algorithm>
#include <cstdint>

int32_t Spline::segmentStart(double t) const {
    const int32_t n = keys_->count();
    int32_t start = -1;
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (keys_->get(i)->time <= t && t <= keys_->get(i + 1)->time) start = i;
    }
    return start;
}

const Key& Spline::neighbour(int32_t start, int offset) const {
    const int32_t n = keys_->count();
    int32_t idx = start < 0 ? 0 : start + offset;
    if (idx < 0) idx = 0;
    if (idx >= n) idx = n - 1;
    return *keys_->get(idx);
}

Vector Spline::evaluate(double t) const {
    const int32_t n = keys_->count();
    if (n == 0) return Vector(0.0, 0.0, 0.0);
    const Key& first = *keys_->get(0);
    const Key& last = *keys_->get(n - 1);
    // Outside the keys no segment matches and every neighbour would be the first key, a zero
    // span to divide by: hold the nearest end instead. The negated tests send NaN to the first.
    if (n == 1 || !(t >= first.time)) return first.value;
    if (!(t <= last.time)) return last.value;

    const int32_t start = segmentStart(t);
    const Key& end = neighbour(start, +1);
    if (end.linear == 1) return linear(neighbour(start, 0), end, t);
    if (end.linear != 0) return Vector(0.0, 0.0, 0.0);
    return hermite(neighbour(start, -1), neighbour(start, 0), end, neighbour(start, +2), t,
                   Vector(0.0, 0.0, 0.0));
}

namespace {

// A frame difference truncated to a 32-bit count. Keys from a scene file can sit anywhere (a
// key at frame -1 against the unsigned frame of the time): out of range the count saturates
// instead of the conversion being undefined; NaN counts as 0.
int32_t wholeFrames(double d) {
    if (!(d == d)) return 0;
    return static_cast<int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
}

}  // namespace

Vector Spline::linear(const Key& s0, const Key& s1, double t) {
    // Whole frames, as unsigned 32-bit; the clamps keep the conversion defined.
    const double whole = t <= 0.0 ? 0.0 : (t >= 4294967295.0 ? 4294967295.0 : t);
    const uint32_t f = static_cast<uint32_t>(whole);
    const int32_t span = wholeFrames(s1.time - s0.time);
    const int32_t elapsed = wholeFrames(static_cast<double>(f) - s0.time);
    // Two keys less than a frame apart have no whole-frame span: the segment is at its end.
    if (span <= 0) return s1.value;
    const float u = static_cast<float>(elapsed) / static_cast<float>(span);
    return s0.value + (s1.value - s0.value) * static_cast<double>(u);
}

Vector Spline::hermite(const Key& pm, const Key& p0, const Key& p1, const Key& p2, double t,
                       const Vector& tcb) {
    const double span = p1.time - p0.time;
    // Two keys at the same time: the segment has no length and t sits on both.
    if (span == 0.0) return p1.value;
    const double u = (t - p0.time) / span;
    const double u2 = u * u;
    const double u3 = u2 * u;

    const double tension = tcb.x, continuity = tcb.y, bias = tcb.z;
    const double a = (1 - tension) * (1 + continuity) * (1 + bias) / 2;
    const double b = (1 - tension) * (1 - continuity) * (1 - bias) / 2;
    const double c = (1 - tension) * (1 - continuity) * (1 + bias) / 2;
    const double d = (1 - tension) * (1 + continuity) * (1 - bias) / 2;
    const Vector outgoing = a * (p0.value - pm.value) + b * (p1.value - p0.value);
    const Vector incoming = c * (p1.value - p0.value) + d * (p2.value - p1.value);

    return (2 * u3 - 3 * u2 + 1) * p0.value + (-2 * u3 + 3 * u2) * p1.value + (u3 - 2 * u2 + u) * outgoing +
           (u3 - u2) * incoming;
}

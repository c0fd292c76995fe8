#pragma once
#include <cstdint>
#include "engine/Vector.h"

class Bitmap;

// A glowing wire: a 3D segment and its colour. The wire grid keeps its lines as segments and
// draws each, once projected, with drawLineAdditive, so crossing lines brighten each other.
class LineSegment {
public:
    static constexpr uint32_t kDefaultColour = 0x0000FF00u;

    LineSegment() = default;
    LineSegment(Vector start, Vector end, uint32_t colour) : start_(start), end_(end), colour_(colour) {}

    void setEnds(const Vector& start, const Vector& end) {
        start_ = start;
        end_ = end;
    }
    Vector start() const { return start_; }
    Vector end() const { return end_; }
    uint32_t colour() const { return colour_; }

    // Adds colour (per byte, saturating) to every pixel of the line from (x0, y0) to (x1, y1),
    // both ends included, walked with Bresenham's integer steps. Pixels off the target are
    // skipped one by one while the walk goes on. Uses none of a segment's fields.
    static void drawLineAdditive(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                                 Bitmap* target);

private:
    Vector start_{0.0, 0.0, 0.0};
    Vector end_{0.0, 0.0, 0.0};
    uint32_t colour_ = kDefaultColour;
};

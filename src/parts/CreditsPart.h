#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Vector.h"
#include "raster/LineSegment.h"
#include "runtime/DemoPart.h"

class ActionTable;
class Bitmap;

// A wire mesh of 3D line segments that ripples like water. Each segment is kept three times:
// the live one (deformed every frame), its rest copy (never changed after it is added) and the
// transformed one (written while drawing).
class LineGrid {
public:
    static constexpr int32_t kCapacity = 13000;

    LineGrid();

    // Stores the segment as live, a copy as rest and an empty transformed one. Returns 0, or -1
    // when the grid already holds kCapacity segments (the segment is then left out).
    int32_t addSegment(const LineSegment& segment);

    // Lifts every rest endpoint p to z + amplitude * sin(frequency * |p.xy + centre| + phase),
    // in single precision, and stores the result as the live segment.
    void applyRipple(float centreX, float centreY, float amplitude, float frequency, float phase);

    // Turns and moves the live segments by rotation and position, projects them with the screen
    // offset (offset.x, offset.y) in pixels and the depth offset offset.z, and adds each line
    // in colour to target.
    void drawProjected(Bitmap* target, const Vector& offset, uint32_t colour);

    // What the frame is made of, for inspection after a render: the grid's live segments.
    int32_t segmentCount() const { return int32_t(live_.size()); }
    const LineSegment& live(int32_t i) const { return live_[i]; }
    const LineSegment& rest(int32_t i) const { return rest_[i]; }

    Vector position;
    Vector rotation;  // radians about X, Y and Z

private:
    // The index of rest point p among the distinct rest ends, added when new.
    int32_t endIndex(const Vector& p);

    // Reserved to kCapacity at construction and never grown past it: adding never reallocates.
    std::vector<LineSegment> live_;
    std::vector<LineSegment> rest_;
    std::vector<LineSegment> transformed_;

    // Neighbouring segments share their ends. Every end is a function of its rest point alone
    // (the ripple lifts it, the drawing turns and projects it), so each distinct rest point
    // (equal in all four coordinates, bit for bit) is worked out once per frame and handed to
    // every segment that ends there.
    std::vector<int32_t> ends_;     // per segment: its start's and its end's distinct point
    std::vector<Vector> restEnds_;  // the distinct rest points
    std::vector<Vector> liveEnds_;  // ... as the live segments hold them
    struct ScreenEnd {
        Vector turned;
        int32_t x, y;
    };
    std::vector<ScreenEnd> screenEnds_;                  // ... turned and projected while drawing
    std::unordered_map<std::string, int32_t> endIndex_;  // rest point bytes -> distinct point
    // False while some live segment's end differs from its distinct point's live value (a
    // segment added after a ripple, at an end the ripple had lifted); the next ripple mends it.
    bool liveEndsShared_ = true;
};

// The credits (data folder part4): a glowing wire grid ripples outward from a slowly circling
// centre, turns and sways, and leaves soft trails in a private buffer that is smeared every
// frame. A purple band lies across the middle half of the screen; three captions sweep into
// brightness and out again from top to bottom, and four portraits pulse in and out between
// them. At the end the band fades and the grid flies off into the distance.
//
// The trail buffer and the grid's position carry over from frame to frame; everything else is
// recomputed from the part's own time.
class CreditsPart : public DemoPart {
public:
    // The grey brightness curve the captions run through: 255 entries, dark, bright in the
    // middle, dark again.
    static constexpr int32_t kRampLength = 255;

    CreditsPart();
    ~CreditsPart() override;

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override {}

    // The grid's trails: per byte up/4 + down/4 + left/2 over rows 1 to H - 2, in place and in
    // memory order (so up and left are already new), then column 0 of the row set to 0.
    static void smear(Bitmap* work);

    Bitmap* work() const { return work_.get(); }
    LineGrid* grid() const { return grid_.get(); }
    const Bitmap* ramp() const { return ramp_.get(); }

private:
    enum Picture { kDunholt, kSalmira, kPorvex, kIvena, kPictureCount };
    enum Caption { kDesign, kCoding, kMusic, kCaptionCount };

    void tintBand(Bitmap* target, float T);
    void drawCaption(Bitmap* target, Caption caption, int32_t sweep) const;
    void drawPicture(Bitmap* target, Picture picture, int32_t brightness);
    void drawCredits(Bitmap* target, float T);

    std::unique_ptr<ActionTable> actionTable_;
    std::unique_ptr<Bitmap> work_;
    std::unique_ptr<LineGrid> grid_;
    std::unique_ptr<Bitmap> ramp_;
    std::unique_ptr<Bitmap> captions_[kCaptionCount];
    std::unique_ptr<Bitmap> pictures_[kPictureCount];
    std::unique_ptr<Bitmap> scaled_;
};

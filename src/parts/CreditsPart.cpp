#include "parts/CreditsPart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Matrix.h"
#include "image/ImageFactory.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "script/ActionTable.h"

namespace {

// The grid: 31 columns of 33 short segments each way over the unit square around the origin,
// one segment per cell edge. Its own colour never shows: it is always drawn in kLineColour.
constexpr int kGridColumns = 31;
constexpr int kGridRows = 33;
constexpr double kGridStep = 1.0 / 32.0;
constexpr uint32_t kSegmentColour = 0x00FFFFFFu;
// Dim on purpose: a line reaches full brightness only where many trails and crossings add up.
constexpr uint32_t kLineColour = 0x00151317u;

constexpr float kRippleAmplitude = 0.5f;
constexpr float kRippleFrequency = 6.0f;

// The purple band over the middle half of the screen, until it fades out from T = 35.
constexpr uint32_t kBandTint = 0x001F0A2Fu;
constexpr float kFadeStart = 35.0f;

constexpr int kCaptionWidth = 118;
constexpr int kCaptionHeight = 44;
constexpr int kPictureRow = 80;
// The portraits are files of 512 x 64 pixels in bitmaps a quarter of the frame width tall.
constexpr int kPictureFileWidth = 512;
constexpr int kPictureFileHeight = 64;

// The band's tint while it fades: m = trunc((1 - 0.2 l) 255) scales its purple. m is kept at 0
// from l = 5 on, where the fade is over: a negative m would pack into a garbage colour.
uint32_t fadingTint(float l) {
    const int32_t m = std::max(0, int32_t((1.0f - 0.2f * l) * 255.0f));
    const uint32_t blue = uint32_t(m * 47) >> 8;
    const uint32_t green = uint32_t(m * 10) >> 8;
    const uint32_t red = uint32_t(m * 31) >> 8;
    return red << 16 | green << 8 | blue;
}

// trunc(128 - 127 cos(x)), in single precision: 1 at x = 0 and 2 pi, 255 at x = pi.
int32_t pulse(float x) { return int32_t(128.0f - 127.0f * std::cos(x)); }

// The caption sweep: every second a caption's rows move 50 entries further along the ramp.
int32_t sweep(float seconds) { return int32_t(50.0f * seconds - 500.0f); }

}  // namespace

LineGrid::LineGrid() : position(0.0, 0.0, 0.0), rotation(0.0, 0.0, 0.0) {
    live_.reserve(kCapacity);
    rest_.reserve(kCapacity);
    transformed_.reserve(kCapacity);
    ends_.reserve(2 * size_t(kCapacity));
    restEnds_.reserve(2 * size_t(kCapacity));
    liveEnds_.reserve(2 * size_t(kCapacity));
    screenEnds_.reserve(2 * size_t(kCapacity));
}

int32_t LineGrid::endIndex(const Vector& p) {
    std::string key(reinterpret_cast<const char*>(&p), sizeof(Vector));
    auto found = endIndex_.emplace(std::move(key), int32_t(restEnds_.size()));
    if (found.second) {
        restEnds_.push_back(p);
        liveEnds_.push_back(p);
        screenEnds_.emplace_back();
    } else if (std::memcmp(&liveEnds_[size_t(found.first->second)], &p, sizeof(Vector)) != 0) {
        liveEndsShared_ = false;
    }
    return found.first->second;
}

int32_t LineGrid::addSegment(const LineSegment& segment) {
    if (segmentCount() >= kCapacity) return -1;
    live_.push_back(segment);
    rest_.push_back(segment);
    transformed_.emplace_back();
    ends_.push_back(endIndex(segment.start()));
    ends_.push_back(endIndex(segment.end()));
    return 0;
}

void LineGrid::applyRipple(float centreX, float centreY, float amplitude, float frequency, float phase) {
    auto lift = [&](const Vector& p) {
        const float x = float(p.x) + centreX;
        const float y = float(p.y) + centreY;
        const float r = std::sqrt(x * x + y * y);
        return Vector(p.x, p.y, float(p.z) + amplitude * std::sin(frequency * r + phase));
    };
    for (size_t k = 0; k < restEnds_.size(); ++k) liveEnds_[k] = lift(restEnds_[k]);
    for (size_t i = 0; i < live_.size(); ++i)
        live_[i].setEnds(liveEnds_[ends_[2 * i]], liveEnds_[ends_[2 * i + 1]]);
    liveEndsShared_ = true;
}

void LineGrid::drawProjected(Bitmap* target, const Vector& offset, uint32_t colour) {
    Matrix M = Matrix::rotationX(rotation.x);
    M *= Matrix::rotationY(rotation.y);
    M *= Matrix::rotationZ(rotation.z);
    M *= Matrix::translation(position.x, position.y, position.z);

    // A perspective of 0.8 W per unit at depth 1; screen y grows with p.y (the grid has no
    // up or down that would show). The part keeps every denominator at 0.5 or more (offset.z
    // is at least 1, the ripple at most 0.5, and the grid only ever recedes), so the ends stay
    // within a few hundred pixels of the screen.
    const double focal = 0.8 * target->width;
    const int32_t cx = target->width / 2;
    const int32_t cy = target->height / 2;
    auto screenX = [&](const Vector& p) { return int32_t(offset.x + focal * p.x / (offset.z + p.z) + cx); };
    auto screenY = [&](const Vector& p) { return int32_t(offset.y + focal * p.y / (offset.z + p.z) + cy); };
    if (!liveEndsShared_) {
        for (size_t i = 0; i < live_.size(); ++i) {
            const Vector p = transform(live_[i].start(), M);
            const Vector q = transform(live_[i].end(), M);
            transformed_[i].setEnds(p, q);
            LineSegment::drawLineAdditive(screenX(p), screenY(p), screenX(q), screenY(q), colour, target);
        }
        return;
    }
    for (size_t k = 0; k < liveEnds_.size(); ++k) {
        ScreenEnd& e = screenEnds_[k];
        e.turned = transform(liveEnds_[k], M);
        e.x = screenX(e.turned);
        e.y = screenY(e.turned);
    }
    for (size_t i = 0; i < live_.size(); ++i) {
        const ScreenEnd& p = screenEnds_[ends_[2 * i]];
        const ScreenEnd& q = screenEnds_[ends_[2 * i + 1]];
        transformed_[i].setEnds(p.turned, q.turned);
        LineSegment::drawLineAdditive(p.x, p.y, q.x, q.y, colour, target);
    }
}

CreditsPart::CreditsPart() = default;

CreditsPart::~CreditsPart() {
    grid_.reset();
    work_.reset();
    std::printf("deallocated Part4 \n");
}

void CreditsPart::init(Bitmap* frame) {
    const int32_t W = frame->width;
    const int32_t H = frame->height;

    actionTable_.reset(new ActionTable());
    actions = actionTable_.get();
    // Named for a sync script the part never loads: no action ever fires.
    actions->setActionName(0, "CAMERA1");
    actions->setActionName(1, "CAMERA2");
    actions->setActionName(2, "FLYAWAY");

    work_.reset(new Bitmap(W, H));
    std::fill_n(work_->pixels, size_t(W) * size_t(H), 0u);
    grid_.reset(new LineGrid());
    for (int i = 0; i < kGridColumns; ++i) {
        for (int j = 0; j < kGridRows; ++j) {
            const double x = -0.5 + i * kGridStep;
            const double y = -0.5 + j * kGridStep;
            grid_->addSegment(LineSegment(Vector(x, y, 0.0), Vector(x, y - kGridStep, 0.0), kSegmentColour));
            grid_->addSegment(LineSegment(Vector(y, x, 0.0), Vector(y - kGridStep, x, 0.0), kSegmentColour));
        }
    }
    grid_->position.set(0.0, 0.0, 0.0);
    grid_->rotation.set(0.0, 0.0, 0.0);

    VOR_ImageFactory factory;
    ramp_.reset(new Bitmap(1, kRampLength));
    for (int32_t i = 0; i < kRampLength; ++i) {
        // 0, 2, ..., 254 up to the middle, then 254, 252, ..., 2 back down.
        const uint32_t g = uint32_t(i <= 127 ? 2 * i : -2 * i - 2) & 0xFFu;
        ramp_->pixels[i] = g * 0x010101u;
    }
    const char* captionPaths[kCaptionCount] = {"part4/design.pcx", "part4/coding.pcx", "part4/music.pcx"};
    for (int c = 0; c < kCaptionCount; ++c) {
        captions_[c].reset(new Bitmap(kCaptionWidth, kCaptionHeight));
        std::fill_n(captions_[c]->pixels, kCaptionWidth * kCaptionHeight, 0u);
        factory.loadInto(captions_[c].get(), captionPaths[c], kCaptionWidth, kCaptionHeight, false);
    }

    // The files fill the top half of each bitmap; the rest is cleared so it adds nothing.
    const char* picturePaths[kPictureCount] = {"part4/dunholt.jpg", "part4/salmira.jpg", "part4/porvex.jpg",
                                               "part4/ivena.jpg"};
    for (int p = 0; p < kPictureCount; ++p) {
        pictures_[p].reset(new Bitmap(W, W / 4));
        std::fill_n(pictures_[p]->pixels, size_t(W) * size_t(W / 4), 0u);
    }
    scaled_.reset(new Bitmap(W, W / 4));
    for (int p = 0; p < kPictureCount; ++p)
        factory.loadInto(pictures_[p].get(), picturePaths[p], kPictureFileWidth, kPictureFileHeight, true);
}

void CreditsPart::smear(Bitmap* work) {
    const int32_t W = work->width;
    const int32_t H = work->height;
    uint32_t* px = work->pixels;
    // Each word becomes a quarter of the one above (already smeared) and of the one below plus
    // half the word just written before it. The quarters are summed a piece of a row at a time;
    // the chain through the words just written is the pixel operations' fading sum.
    constexpr int32_t kPiece = 64;
    uint32_t sums[kPiece];
    for (int32_t y = 1; y < H - 1; ++y) {
        uint32_t* row = px + size_t(y) * W;
        // Column 0's left neighbour is the last pixel of the row above, already smeared.
        uint32_t left = row[-1];
        for (int32_t x0 = 0; x0 < W; x0 += kPiece) {
            const int32_t n = std::min(kPiece, W - x0);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t x = x0 + k;
                sums[k] = ((row[x - W] >> 2) & 0x3F3F3F3Fu) + ((row[x + W] >> 2) & 0x3F3F3F3Fu);
            }
            left = pixelops::decayRow(row + x0, sums, size_t(n), left, 1);
        }
        row[0] = 0;
    }
}

void CreditsPart::tintBand(Bitmap* target, float T) {
    const uint32_t tint = T < kFadeStart ? kBandTint : fadingTint(T - kFadeStart);
    const int32_t W = target->width;
    const int32_t H = target->height;
    uint32_t* p = target->pixels + size_t(H / 4) * W;
    uint32_t* const end = target->pixels + size_t(3 * H / 4) * W;
    pixelops::addSaturateFill(p, size_t(end - p), tint);
}

void CreditsPart::drawCaption(Bitmap* target, Caption caption, int32_t sweepValue) const {
    const Bitmap& image = *captions_[caption];
    const int32_t left = target->width / 2 - image.width / 2;
    const int32_t top = target->height / 2 + image.height / 2;
    const int32_t x0 = std::max(0, -left);
    const int32_t x1 = std::min(image.width, target->width - left);
    for (int32_t i = 0; i < image.height; ++i) {
        const int32_t y = top + i;
        if (y < 0 || y >= target->height || x0 >= x1) continue;
        // Rows further down are further behind on the ramp, so the caption brightens and fades
        // from the top down.
        const int32_t d = std::clamp(i - sweepValue, 0, kRampLength - 1);
        const uint32_t g = ramp_->pixels[d] & 0xFFu;
        const uint32_t* src = image.pixels + size_t(i) * image.width;
        uint32_t* dst = target->pixels + size_t(y) * target->width;
        for (int32_t x = x0; x < x1; ++x)
            dst[left + x] = pixelops::addSaturate(dst[left + x], pixelops::scaleRgb(src[x], g));
    }
}

void CreditsPart::drawPicture(Bitmap* target, Picture picture, int32_t brightness) {
    const uint32_t b = uint32_t(brightness) & 0xFFu;
    const uint32_t* src = pictures_[picture]->pixels;
    uint32_t* dst = scaled_->pixels;
    const int32_t n = scaled_->width * scaled_->height;
    for (int32_t i = 0; i < n; ++i) dst[i] = pixelops::scaleRgb(src[i], b);
    scaled_->blitAdditive(*target, 0, kPictureRow);
}

void CreditsPart::drawCredits(Bitmap* target, float T) {
    // Each caption stays twelve seconds; its portraits pulse in its second half (two of three
    // seconds for coding, one of six for music and for design). Times before the part's start
    // count as the first caption's.
    constexpr float third = 2.0943952f;  // a full pulse in three seconds
    constexpr float sixth = 1.0471976f;  // ... in six
    if (T < 12.0f) {
        drawCaption(target, kCoding, sweep(T));
        if (T >= 9.0f) drawPicture(target, kPorvex, pulse((T - 9.0f) * third));
        else if (T >= 6.0f) drawPicture(target, kDunholt, pulse((T - 6.0f) * third));
    } else if (T < 24.0f) {
        drawCaption(target, kMusic, sweep(T - 12.0f));
        if (T >= 18.0f) drawPicture(target, kSalmira, pulse((T - 18.0f) * sixth));
    } else if (T < 36.0f) {
        drawCaption(target, kDesign, sweep(T - 24.0f));
        if (T >= 30.0f) drawPicture(target, kIvena, pulse((T - 30.0f) * sixth));
    }
}

void CreditsPart::render(Bitmap* target, float t) {
    const float T = t - start;
    Bitmap& work = *work_;
    const int32_t W = work.width;
    const int32_t H = work.height;

    std::fill_n(work.pixels, W, 0u);
    std::fill_n(work.pixels + size_t(H - 1) * W, W, 0u);
    smear(&work);

    // The ripple's centre circles the origin once every pi seconds; its waves run outward.
    grid_->applyRipple(0.2f * std::cos(2.0f * T), 0.2f * std::sin(2.0f * T), kRippleAmplitude,
                       kRippleFrequency, -2.4f * T);
    grid_->rotation.set(0.0, 0.0, T / 2.0f);
    const float depthSwing = 0.7f * std::sin(T / 4.0f + 1.5707964f);
    const Vector offset(50.0f * std::sin(T / 2.0f), 0.0, depthSwing * depthSwing + 1.0f);
    grid_->drawProjected(&work, offset, kLineColour);

    work.copyTo(*target);
    tintBand(target, T);
    // Past the fade's start the grid recedes by a growing step every frame.
    if (T >= kFadeStart) grid_->position.z += 2.0 * (T - kFadeStart);
    drawCredits(target, T);
}

#include "parts/ParticleRing.h"

#include <algorithm>
#include <utility>

#include "image/ImageFactory.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"

namespace {
constexpr int32_t kFlareSide = 64;
// How many flares are made before the first is drawn (see render).
constexpr size_t kFlaresAhead = 32;
}  // namespace

ParticleRing::ParticleRing(const ParticleRingParameters& parameters)
    : p_(parameters), flare_(new Bitmap(kFlareSide, kFlareSide)) {
    // Black if the picture does not load: a missing flare adds nothing rather than noise.
    std::fill_n(flare_->pixels, kFlareSide * kFlareSide, 0u);
    VOR_ImageFactory factory;
    if (p_.image) factory.loadInto(flare_.get(), p_.image, kFlareSide, kFlareSide, false);
    driver_.reset(new NewRenderDriver(p_.frame));
}

ParticleRing::~ParticleRing() {
    flare_.reset();
    driver_.reset();
}

// Each flare's draw reads the driver's depth at the flare's centre. Only these samples ever
// touch the ring's depth buffer, so each one misses the cache, and its flare's rows wait for it.
// The flares are therefore drawn kFlaresAhead behind the order they are made in, the word each
// one will sample fetched as it is made: by its draw the word is in the cache. The draws keep
// their order, so the frame is the same.
void ParticleRing::render(Bitmap* target, float T, int) {
    NewRenderDriver& driver = *driver_;
    const float* depth = std::as_const(driver.depthBuffer).data();
    // Nothing but these samples reads the ring's depth buffer, and nothing writes it: while it
    // is still clear the draws take its zeros without fetching them.
    const bool fetch = !driver.depthBuffer.isClear();
    const int32_t W = driver.width, H = driver.height;
    Sprite waiting[kFlaresAhead];
    size_t made = 0;
    double depthOfRing = 0.0, perDepth = 0.0;
    forEachSprite(T, [&](Sprite& sprite) {
        if (fetch) {
            // Near enough the centre that drawSprite samples (a pixel off fetches a neighbour).
            // A ring's flares share their depth.
            if (sprite.position.z != depthOfRing) {
                depthOfRing = sprite.position.z;
                perDepth = W / depthOfRing;
            }
            const double x = sprite.position.x * perDepth + (W >> 1);
            const double y = -sprite.position.y * perDepth + (H >> 1);
            if (x >= 0.0 && x < W && y >= 0.0 && y < H) __builtin_prefetch(depth + int32_t(y) * W + int32_t(x));
        }
        Sprite& slot = waiting[made % kFlaresAhead];
        if (made >= kFlaresAhead) driver.drawSprite(&slot, target, kAlwaysInFront);
        slot = sprite;
        ++made;
    });
    for (size_t i = made > kFlaresAhead ? made - kFlaresAhead : 0; i < made; ++i)
        driver.drawSprite(&waiting[i % kFlaresAhead], target, kAlwaysInFront);
}

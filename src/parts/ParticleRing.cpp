#include "parts/ParticleRing.h"

#include <algorithm>

#include "image/ImageFactory.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"

namespace {
constexpr int32_t kFlareSide = 64;
}  // namespace

ParticleRing::ParticleRing(const ParticleRingParameters& parameters)
    : p_(parameters), flare_(new Bitmap(kFlareSide, kFlareSide)) {
    // Black if the picture does not load: a missing flare adds nothing rather than noise.
    std::fill_n(flare_->pixels, kFlareSide * kFlareSide, 0u);
    VOR_ImageFactory factory;
    if (p_.image) factory.loadInto(flare_.get(), p_.image, kFlareSide, kFlareSide, false);
    driver_.reset(new NewRenderDriver(p_.frame));
    // The flare is the ring's own and is never drawn into.
    driver_->keepSpriteBlocks();
}

ParticleRing::~ParticleRing() {
    // Reset by hand because members would otherwise go in reverse order of declaration, the driver
    // first.
    flare_.reset();
    driver_.reset();
}

// Nothing writes the ring's depth buffer, so it stays clear and the flares' draws never load
// their depth samples: each flare is drawn as it is made.
void ParticleRing::render(Bitmap* target, float T, int) {
    NewRenderDriver& driver = *driver_;
    forEachSprite(T, [&](Sprite& sprite) { driver.drawSprite(&sprite, target, kAlwaysInFront); });
}

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "assets/Noise.h"
#include "assets/Pictures.h"
#include "core/MathConstants.h"

namespace assets {

namespace {

// Light falling off to exact black well inside the picture: every flare is added to the frame.
float edgeWindow(float distance, float radius) { return 1.0f - smoothstep(radius * 0.80f, radius, distance); }

// One round glow of a sum: its colour, how steeply it falls with the squared distance from the
// middle (1 at the middle of an edge) and its strength.
struct Glow {
    Colour colour;
    float falloff, weight;
};

// A square sprite of round glows summed, closed to black by the edge window at `window`.
RgbImage radialGlow(int size, std::initializer_list<Glow> glows, float window) {
    const float c = (size - 1) / 2.0f, R = size / 2.0f;
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x - c) / R, dy = (y - c) / R;
            const float r = std::sqrt(dx * dx + dy * dy);
            Colour col;
            for (const Glow& g : glows) col = col + g.colour * (std::exp(-r * r * g.falloff) * g.weight);
            p.at(x, y) = col * edgeWindow(r, window);
        }
    return quantise(p);
}

}  // namespace

RgbImage lensFlare() {
    // Drawn 240 pixels wide, five at a time, circling at up to 34 pixels from the middle (more
    // when the ring swings towards the viewer). The sprites overlap almost entirely, so their
    // wide light must be faint and the light that tells them apart compact: a small bright
    // core, a four-pointed star a little wider and a tight halo, all within about a seventh of
    // the sprite's radius, so the five read as separate stars as they circle and only merge
    // into one bright knot when the ring closes. A faint wide halo and ring and a thin
    // horizontal streak keep the lens look without piling up to white.
    const int S = 256;
    const float c = (S - 1) / 2.0f, R = S / 2.0f;
    Picture p(S, S);
    Scatter rays(0xF1A2Eu);
    const float turn = rays.range(0, kPiF);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float dx = (x - c) / R, dy = (y - c) / R;
            const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            Colour col;
            col = col + Colour{0.95f, 0.92f, 1.0f} * (0.70f * std::exp(-r * r * 480.0f));  // core
            col = col + Colour{0.55f, 0.50f, 1.0f} * (0.26f * std::exp(-r * r * 80.0f));  // tight halo
            col = col + Colour{0.30f, 0.16f, 0.60f} * (0.07f * std::exp(-r * r * 10.0f));  // wide halo
            // The four-pointed star, its rays fading within a third of the radius.
            const float star = std::pow(std::fabs(std::cos(2 * (a + turn))), 60.0f) * std::exp(-r * 10.0f);
            col = col + Colour{0.70f, 0.75f, 1.0f} * (0.45f * star);
            col = col + Colour{0.35f, 0.30f, 0.80f} * (0.06f * std::exp(-std::pow((r - 0.42f) * 30.0f, 2.0f)));
            col = col + Colour{0.45f, 0.55f, 1.0f} *
                            (0.14f * std::exp(-dy * dy * 4000.0f) * std::exp(-std::fabs(dx) * 6.0f));
            p.at(x, y) = col * edgeWindow(r, 1.0f);
        }
    return quantise(p);
}

RgbImage smallFlare(Colour tint, unsigned seed) {
    const int S = 64;
    const float c = (S - 1) / 2.0f, R = S / 2.0f;
    Scatter rays(seed);
    const float turn = rays.range(0, kPiF);
    Picture p(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float dx = (x - c) / R, dy = (y - c) / R;
            const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            const float star = std::pow(std::fabs(std::cos(2 * (a + turn))), 40.0f) * std::exp(-r * 5.0f);
            Colour col = Colour{1, 1, 1} * (std::exp(-r * r * 40.0f) * 1.3f) +
                         tint * (std::exp(-r * r * 5.0f) * 1.0f) + tint * (0.6f * star);
            p.at(x, y) = col * edgeWindow(r, 1.0f);
        }
    return quantise(p);
}

RgbImage knotFlare() {
    // The knot's 600 sprites lie a fraction of a sprite apart along the curve and are drawn
    // only a few pixels wide, so their light has to fill the whole sprite for neighbours to
    // merge into one glowing tube: a broad violet glow reaching nearly to the edge, a softer
    // magenta middle and a faint pale core. Each is dim, as a few dozen overlap at any pixel
    // of the tube; the tube sums to a hot violet, and only its middle line nears white.
    // Its broad glow still carries a level at the edge's middle: the window closes a little
    // inside it.
    return radialGlow(64,
                      {{{0.95f, 0.80f, 1.0f}, 18.0f, 0.10f},
                       {{0.80f, 0.25f, 1.0f}, 4.0f, 0.22f},
                       {{0.45f, 0.12f, 0.85f}, 1.0f, 0.40f}},
                      0.96f);
}

RgbImage tunnelFlare() {
    // Part six draws 1500 of these a frame, and the far rings shrink to a few pixels and pile
    // up on each other: so the glow is dim and blue, most of its light within a third of the
    // radius, and the pale core is small enough that a far sprite's coarse sampling mostly
    // steps over it. A pile of them sums to a deep blue, not to white.
    return radialGlow(64,
                      {{{0.70f, 0.90f, 1.0f}, 160.0f, 0.28f},
                       {{0.22f, 0.55f, 1.0f}, 12.0f, 0.36f},
                       {{0.36f, 0.32f, 0.72f}, 4.0f, 0.60f}},
                      1.0f);
}

RgbImage softFlare() {
    return radialGlow(256,
                      {{{1.0f, 0.95f, 1.0f}, 30.0f, 0.9f},
                       {{0.45f, 0.40f, 0.95f}, 5.0f, 0.6f},
                       {{0.20f, 0.10f, 0.45f}, 1.8f, 0.4f}},
                      1.0f);
}

}  // namespace assets

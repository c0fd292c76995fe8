#include <algorithm>
#include <cmath>
#include <functional>

#include "assets/Noise.h"
#include "assets/Pictures.h"
#include "core/MathConstants.h"

namespace assets {

namespace {

// A smooth palette through a list of colours, t in [0, 1].
Colour palette(const std::vector<Colour>& stops, float t) {
    t = std::clamp(t, 0.0f, 1.0f) * float(stops.size() - 1);
    const size_t i = std::min(size_t(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - float(i));
}

struct Dir {
    float x, y, z;
};

// A chrome ball as the show's environment mapping reads it: texel (u, v) is looked up by a
// camera-space normal with n.x = (u - 128) / 127 and n.y = (v - 128) / 127 (so rows grow
// upwards in camera space). Each texel shows what a mirror with that normal reflects of a
// camera looking along +z: sky above, floor below.
RgbImage chromeBall(const std::function<Colour(Dir)>& world) {
    Picture p(256, 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            float nx = (u - 128) / 127.0f, ny = (v - 128) / 127.0f;
            const float len = std::sqrt(nx * nx + ny * ny);
            // Past the rim (texels no unit normal reaches) the rim colour carries on.
            if (len > 0.98f) {
                nx *= 0.98f / len;
                ny *= 0.98f / len;
            }
            const float nz = -std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            // r = d - 2 (d.n) n with d = (0, 0, 1)
            const Dir r{-2 * nz * nx, -2 * nz * ny, 1 - 2 * nz * nz};
            p.at(u, v) = world(r);
        }
    return quantise(p);
}

}  // namespace

RgbImage rotoMap() {
    // Interference of waves whose frequencies are whole turns per 256 pixels, warped by noise
    // of the same period: the picture repeats every 256 pixels both ways. Kept mid-dark (no
    // channel above about 0.3) because the show adds two layers of it under the title's glows.
    const std::vector<Colour> stops = {{0.02f, 0.02f, 0.10f}, {0.10f, 0.04f, 0.30f}, {0.30f, 0.06f, 0.36f},
                                       {0.06f, 0.20f, 0.40f}, {0.04f, 0.30f, 0.32f}, {0.02f, 0.02f, 0.10f}};
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float fx = x / 256.0f * 2 * kPiF, fy = y / 256.0f * 2 * kPiF;
            const float warp = fractalNoise(x / 32.0f, y / 32.0f, 0x5107u, 4, 8) * 2 * kPiF;
            const float w = std::sin(3 * fx + warp) + std::sin(2 * fy - warp) + std::sin(2 * fx + 3 * fy) +
                            std::sin(5 * fx - 2 * fy + 0.5f * warp);
            const float t = 0.5f + 0.125f * w;
            const float glint = std::pow(std::max(0.0f, std::sin(4 * fx + 4 * fy + warp)), 16.0f);
            p.at(x, y) = (palette(stops, t) + Colour{0.12f, 0.10f, 0.20f} * glint) * 0.55f;
        }
    return quantise(p);
}

RgbImage craterLand() {
    // The crater's rim lies 50 units from the centre of a 185-unit landscape that the texture
    // spans once: 50 / 185 of 256 pixels is about 69 pixels from the centre.
    //
    // The part opens 25 units above the crater's centre, where one texel covers about 15
    // pixels of the screen, and later looks at the whole land from afar. So the picture is
    // built from low frequencies up (nothing finer than a few texels), with neighbouring
    // texels close in colour: enlarged, the blocks read as a smooth surface. The crater holds
    // a glowing pool with slow swirls, so the first frames are bright and readable.
    const float rim = 69.0f;
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = x - 127.5f, dy = y - 127.5f;
            const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            const float rock = fractalNoise(x / 40.0f, y / 40.0f, 0x20C4u, 4, 0);
            const float ridge = 1.0f -
                                std::fabs(2.0f * fractalNoise(x / 20.0f, y / 20.0f, 0x62A1u, 3, 0) - 1.0f);
            // Rock: blue-grey plains with lighter ridges.
            Colour c = mix(Colour{0.08f, 0.08f, 0.14f}, Colour{0.30f, 0.27f, 0.40f}, rock * rock * 1.3f);
            c = c + Colour{0.14f, 0.12f, 0.20f} * std::pow(ridge, 4.0f);
            // Dust flung outward from the crater in soft rays.
            const float rays = fractalNoise(a * 6.0f / kPiF + 20.0f, r / 40.0f, 0xA5Du, 2, 0);
            const float spray = (1.0f - smoothstep(rim, rim + 45, r)) * smoothstep(rim - 2, rim + 6, r);
            c = c + Colour{0.12f, 0.06f, 0.20f} * (spray * rays * rays);
            // The crater's wall: dark glassy rock with glowing veins running down to the pool.
            const float vein = std::pow(
                1.0f - std::fabs(2.0f * fractalNoise(a * 7.0f / kPiF, r / 30.0f, 0x7E1Du, 2, 0) - 1.0f),
                6.0f);
            const Colour wall = Colour{0.08f, 0.05f, 0.14f} * (0.7f + 0.6f * rock) +
                                Colour{0.55f, 0.20f, 0.75f} * (0.7f * vein);
            const float onWall = smoothstep(rim - 40, rim - 30, r) * (1.0f - smoothstep(rim - 1, rim + 3, r));
            c = mix(c, wall, onWall);
            // The pool on the crater's central peak: rings of violet and magenta lava, warped
            // slowly, round a white-hot centre.
            const float warp = fractalNoise(x / 40.0f, y / 40.0f, 0x9001u, 2, 0);
            const float rings = 0.5f + 0.5f * std::sin(r / 5.0f + 6.0f * warp);
            const float core = std::exp(-r * r / (2.0f * 9.0f * 9.0f));
            const Colour pool = mix(Colour{0.22f, 0.04f, 0.40f}, Colour{0.80f, 0.28f, 0.85f}, rings * rings) +
                                Colour{0.55f, 0.50f, 0.60f} * core;
            const float inside = 1.0f - smoothstep(rim - 42, rim - 32, r);
            c = mix(c, pool, inside);
            // The glowing rim: a hot seam broken up by slow noise, a violet heat halo either side.
            const float wobble = (fractalNoise(a * 5.0f + 40, 3.0f, 0x21Bu, 2, 0) - 0.5f) * 8.0f;
            const float d = (r - rim - wobble) / 3.5f;
            const float seam = std::exp(-d * d) *
                               (0.55f + 0.35f * fractalNoise(x / 12.0f, y / 12.0f, 0xB0Bu, 2, 0));
            const float heat = std::exp(-d * d / 16.0f);
            c = c + Colour{0.35f, 0.10f, 0.55f} * (0.55f * heat) + Colour{0.85f, 0.70f, 0.95f} * seam;
            p.at(x, y) = c;
        }
    return quantise(p);
}

RgbImage wispyClouds() {
    // Broad, soft banks of cloud on black, fading out before the edges (the sheet they lie on
    // is drawn additively, so its rim must add nothing). The part opens 15 units above the
    // sheet, a texel to some 20 pixels, so only low frequencies are used; the clouds stay at
    // half brightness, since they are added onto the lit land and the glowing pool.
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float fx = x / 256.0f, fy = y / 256.0f;
            const float warp = fractalNoise(fx * 2, fy * 2, 0x3011u, 2, 0);
            const float n = fractalNoise(fx * 2.5f + warp * 0.7f, fy * 5 + warp * 1.5f, 0x0C10Du, 3, 0);
            float wisp = smoothstep(0.42f, 0.78f, n);
            const float edge = std::min({fx, fy, 1 - fx, 1 - fy});
            wisp *= smoothstep(0.0f, 0.2f, edge);
            p.at(x, y) = mix(Colour{0.20f, 0.18f, 0.42f}, Colour{0.55f, 0.55f, 0.68f}, wisp) * wisp;
        }
    return quantise(p);
}

RgbImage cloudHeights() {
    // Billows that tile both ways: the bull's bump coordinates wrap round its body.
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 32.0f, y / 32.0f, 0x401Du, 5, 8);
            const float billow = 1.0f - std::fabs(2 * n - 1);
            const float h = std::clamp(billow * billow * 1.1f, 0.0f, 1.0f);
            p.at(x, y) = Colour{h * 0.45f, h * 0.5f, h};
        }
    return quantise(p);
}

RgbImage phongMap(float lightX, float lightY) {
    // A shiny surface seen from the front: violet-blue body light falling to black at the rim
    // (normals seen edge-on), with a sheen and a white-hot highlight where the normal meets the
    // light. Light (0, 0) sits behind the viewer and puts the highlight in the middle.
    const float ll = std::sqrt(lightX * lightX + lightY * lightY + 1.0f);
    const float lx = lightX / ll, ly = lightY / ll, lz = 1.0f / ll;
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = (x - 128) / 127.0f, dy = (y - 128) / 127.0f;
            const float r2 = dx * dx + dy * dy;
            const float nz = std::sqrt(std::max(0.0f, 1 - r2));
            const float lit = r2 < 1 ? std::max(0.0f, dx * lx + dy * ly + nz * lz) : 0.0f;
            const Colour body = Colour{0.30f, 0.22f, 0.75f} * std::pow(nz, 1.6f);
            const Colour sheen = Colour{0.55f, 0.60f, 1.0f} * (0.5f * std::pow(lit, 8.0f));
            const Colour highlight = Colour{1, 1, 1} * (1.1f * std::pow(lit, 60.0f));
            p.at(x, y) = body + sheen + highlight;
        }
    return quantise(p);
}

RgbImage chromeStudio(float gain) {
    // Part five adds its object onto the blurred last frame: wherever the object stays, the
    // frame climbs by what the map gives less what the blur loses (a few levels a frame). So
    // the map is dim overall, with `gain` setting its brightest texel: the light is in a
    // few narrow shapes (softboxes above, a bright horizon line, small coloured lamps) that
    // sweep across the surface as it turns, so no pixel takes them for long, and every colour
    // mixes all three channels so that none of them runs into its limit first.
    return chromeBall([gain](Dir r) {
        const float az = std::atan2(r.x, r.z), e = r.y;
        // A dim lavender room, a little lighter towards the horizon. Near-white colours give
        // the most brightness for the highest channel, so the light reads before it clips.
        Colour c = mix(Colour{0.13f, 0.11f, 0.16f}, Colour{0.04f, 0.03f, 0.07f},
                       std::min(1.0f, std::fabs(e) * 1.6f));
        // The horizon: a thin warm line with a pink glow either side.
        c = c + Colour{1.0f, 0.85f, 0.70f} * (0.9f * std::exp(-e * e * 900.0f)) +
            Colour{0.80f, 0.50f, 0.75f} * (0.25f * std::exp(-e * e * 40.0f));
        if (e > 0) {
            // Three softboxes overhead: bright rectangles with softened edges.
            const float boxes[3][2] = {{0.2f, 0.55f}, {2.3f, 0.42f}, {-2.0f, 0.70f}};
            for (const auto& b : boxes) {
                const float da = std::remainder(az - b[0], 2 * kPiF), de = e - b[1];
                const float w = smoothstep(0.30f, 0.22f, std::fabs(da)) *
                                smoothstep(0.12f, 0.07f, std::fabs(de));
                c = c + Colour{0.95f, 0.95f, 1.0f} * w;
            }
        } else {
            // Below: a ring of small lamps in turquoise and amber on the floor.
            const float k = -1.0f / std::min(-0.05f, e);
            const float gx = r.x * k, gz = r.z * k, d = std::sqrt(gx * gx + gz * gz);
            const float ring = std::exp(-(d - 2.0f) * (d - 2.0f) * 30.0f);
            const float lamp = std::pow(0.5f + 0.5f * std::cos(std::atan2(gx, gz) * 8.0f), 12.0f);
            const Colour tint = std::cos(std::atan2(gx, gz) * 4.0f) > 0 ? Colour{0.35f, 0.95f, 0.90f}
                                                                        : Colour{1.0f, 0.70f, 0.35f};
            c = c + tint * (0.9f * ring * lamp);
        }
        return c * gain;
    });
}

RgbImage chromeNight() {
    // Night: green and violet aurora curtains over a black sky with stars, over a floor of
    // glowing cyan grid lines.
    return chromeBall([](Dir r) {
        if (r.y >= 0) {
            const float az = std::atan2(r.x, r.z), e = r.y;
            const float curtain = std::pow(0.5f + 0.5f * std::sin(az * 5 + 2 * std::sin(az * 2 + e * 6)),
                                           3.0f);
            const float height = std::exp(-std::pow((e - 0.35f) * 3.5f, 2.0f));
            // Bright enough that a shape reflecting mostly sky still reads against black.
            Colour sky = mix(Colour{0.30f, 0.12f, 0.50f}, Colour{0.06f, 0.05f, 0.28f}, std::sqrt(e));
            sky = sky + mix(Colour{0.15f, 0.95f, 0.55f}, Colour{0.65f, 0.25f, 1.0f}, e * 1.6f) *
                            (curtain * height * 1.2f);
            const float star = valueNoise(az * 60, e * 60, 0x57A2u, 0);
            sky = sky + Colour{1, 1, 1} * (std::pow(star, 30.0f) * 2.0f);
            return sky;
        }
        const float k = -1.0f / r.y;
        const float gx = r.x * k, gz = r.z * k;
        // Lines fade with distance before they crowd together at the horizon.
        const float lx = std::fabs(gx * 0.6f - std::round(gx * 0.6f)),
                    lz = std::fabs(gz * 0.6f - std::round(gz * 0.6f));
        const float line = std::exp(-lx * lx * 120) + std::exp(-lz * lz * 120);
        const float fog = std::exp(-std::sqrt(gx * gx + gz * gz) * 0.30f);
        return mix(Colour{0.45f, 0.18f, 0.60f}, Colour{0.08f, 0.05f, 0.22f} + Colour{0.2f, 0.9f, 1.0f} * line,
                   fog);
    });
}

}  // namespace assets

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

// The lava lake's surface at (x, y) texels from the crater's centre: jittered cells ten texels
// apart; the seam is where the nearest two cell points are equally far (F2 - F1 small).
Colour lavaCrust(float x, float y, Colour hot) {
    const float cell = 10.0f;
    const float gx = std::floor(x / cell), gy = std::floor(y / cell);
    float f1 = 1e9f, f2 = 1e9f;
    float shade = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int cx = int(gx) + i, cy = int(gy) + j;
            const uint32_t h = hash32(uint32_t(cx * 73856093) ^ uint32_t(cy * 19349663) ^ 0x1A7Au);
            const float jx = (cx + 0.15f + 0.7f * float(h & 0xFFFF) / 65535.0f) * cell;
            const float jy = (cy + 0.15f + 0.7f * float(h >> 16) / 65535.0f) * cell;
            const float d = std::hypot(x - jx, y - jy);
            if (d < f1) {
                f2 = f1;
                f1 = d;
                shade = float(hash32(h) & 0xFF) / 255.0f;
            } else if (d < f2) {
                f2 = d;
            }
        }
    const float gap = f2 - f1;  // about twice the distance to the seam
    const float r = std::hypot(x, y);
    // Seams run wider and hotter towards the middle, where the lake is youngest.
    const float width = 1.1f + 0.6f * (1.0f - smoothstep(0.0f, 30.0f, r));
    const float core = 1.0f - smoothstep(width * 0.5f, width, gap);
    const float glow = std::exp(-gap * gap / (width * width * 4.0f));
    // Plates: dark violet crust, each a slightly different shade, warming towards its edges.
    const Colour crust = Colour{0.07f, 0.04f, 0.15f} * (0.8f + 0.5f * shade) + hot * (0.10f * glow);
    const Colour seam = mix(hot, Colour{1.0f, 0.85f, 1.0f}, 0.55f);
    return mix(crust + hot * (0.45f * glow), seam, core);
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
    // pixels of the screen and the texture is drawn without filtering. So nothing inside the
    // crater changes by more than a few levels from one texel to the next: the pool is broad
    // slow swirls, the walls carry wide soft veins, and the whole inner disc is blurred once
    // more before it is quantised. Enlarged, it reads as a glow rather than as blocks.
    //
    // The orbit circles the crater, so the land must not look the same from every side: the
    // crater's heat leans magenta on one side and blue on the other, and three glowing lava
    // channels run out from the rim across the plain at uneven angles, landmarks that show
    // the camera's sweep.
    //
    // Everything that runs round the crater is noise periodic in the angle, so there is no
    // seam where the angle wraps; the rock is periodic in 256 pixels both ways. The grid stops
    // a cell short of its far sides (about 112 pixels from the centre there), so the picture
    // is black from 104 pixels out: the land's edge melts into the black sky from any side.
    const float rim = 69.0f;
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = x - 127.5f, dy = y - 127.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            const float turn = (angle + kPiF) / (2 * kPiF);  // 0 .. 1 round the centre
            // The side the heat leans to: 1 towards +x, 0 towards -x, turned a little.
            const float side = 0.5f + 0.5f * std::cos(angle - 0.6f);
            const Colour hot = mix(Colour{0.30f, 0.18f, 0.95f}, Colour{0.95f, 0.22f, 0.70f}, side);
            // Rock: blue-violet plains, every octave repeating in 256 pixels.
            const float rock = fractalNoise(x / 32.0f, y / 32.0f, 0x20C4u, 4, 8);
            Colour c = mix(Colour{0.06f, 0.05f, 0.12f}, Colour{0.25f, 0.21f, 0.36f}, rock * rock * 1.3f);
            // Cracks: the zero lines of a noise, lit from below, a couple of texels wide.
            const float crackField = fractalNoise(x * (8.0f / 256), y * (8.0f / 256), 0x62A1u, 2, 8);
            const float crack = 1.0f - std::fabs(2.0f * crackField - 1.0f);
            c = c + hot * (0.35f * std::pow(crack, 14.0f)) + Colour{0.20f, 0.08f, 0.35f} * (0.30f * std::pow(crack, 5.0f));
            // Lava channels leaving the rim: three, at uneven angles, wavering as they go and
            // thinning out towards the horizon.
            const float channels[3] = {0.35f, 2.45f, -2.05f};
            for (float a0 : channels) {
                const float da = std::remainder(angle - a0, 2 * kPiF);
                const float wander = 0.10f * std::sin(r / 9.0f + a0 * 3.0f);
                const float across = (da - wander) * r;  // pixels off the channel's line
                const float width = 3.2f + 0.04f * (r - rim);
                const float along = smoothstep(rim - 4, rim + 4, r) * (1.0f - smoothstep(rim + 8, 100.0f, r));
                const float core = std::exp(-across * across / (width * width));
                c = c + (hot * 0.8f + Colour{0.35f, 0.25f, 0.30f}) * (0.9f * core * along) +
                    hot * (0.25f * std::exp(-across * across / (9.0f * width * width)) * along);
            }
            // Dust flung outward from the crater in soft rays.
            const float rays = fractalNoise(turn * 16.0f, r / 40.0f, 0xA5Du, 2, 16);
            const float spray = (1.0f - smoothstep(rim, rim + 30, r)) * smoothstep(rim - 2, rim + 6, r);
            c = c + Colour{0.14f, 0.07f, 0.24f} * (spray * rays * rays);
            // The crater's wall: dark glassy rock with wide glowing veins running down to the pool.
            const float vein = std::pow(
                1.0f - std::fabs(2.0f * fractalNoise(turn * 9.0f, r / 40.0f, 0x7E1Du, 2, 9) - 1.0f), 3.0f);
            const Colour wall = Colour{0.08f, 0.05f, 0.14f} * (0.7f + 0.6f * rock) + hot * (0.55f * vein);
            const float onWall = smoothstep(rim - 40, rim - 28, r) * (1.0f - smoothstep(rim - 1, rim + 3, r));
            c = mix(c, wall, onWall);
            // The pool on the crater's central peak: wide ripples of deep violet and lilac
            // running out from the middle, bent by a slow swirl; a texel is a small step of
            // a ripple some fifty texels long.
            const float swirl = fractalNoise(x / 64.0f, y / 64.0f, 0x9001u, 2, 0);
            const float rings = 0.5f + 0.5f * std::sin(r / 8.0f + 4.0f * swirl);
            const Colour pool = mix(Colour{0.20f, 0.05f, 0.40f}, Colour{0.66f, 0.30f, 0.74f}, 0.1f + 0.8f * rings);
            const float inside = 1.0f - smoothstep(rim - 44, rim - 26, r);
            c = mix(c, pool, inside);
            // The glowing rim: a hot seam broken up by slow noise, a heat halo either side.
            const float wobble = (fractalNoise(turn * 10.0f, 3.0f, 0x21Bu, 2, 10) - 0.5f) * 8.0f;
            const float d = (r - rim - wobble) / 4.0f;
            const float seam = std::exp(-d * d) *
                               (0.50f + 0.30f * fractalNoise(x / 16.0f, y / 16.0f, 0xB0Bu, 2, 0));
            const float heat = std::exp(-d * d / 16.0f);
            c = c + hot * (0.30f * heat) + mix(Colour{0.80f, 0.62f, 0.92f}, hot, 0.3f) * seam;
            // The far plain darkens to black before the grid's nearest edge.
            c = c * (1.0f - smoothstep(78.0f, 104.0f, r));
            p.at(x, y) = c;
        }
    // One more soft blur over the crater, where the camera comes close; the plain beyond, only
    // ever seen from afar, keeps its grain.
    Plane ch[3] = {Plane(256, 256), Plane(256, 256), Plane(256, 256)};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            ch[0].at(x, y) = p.at(x, y).r;
            ch[1].at(x, y) = p.at(x, y).g;
            ch[2].at(x, y) = p.at(x, y).b;
        }
    for (Plane& c : ch) blur(c, 2);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float r = std::hypot(x - 127.5f, y - 127.5f);
            const float k = 1.0f - smoothstep(rim - 10, rim + 14, r);
            p.at(x, y) = mix(p.at(x, y), Colour{ch[0].at(x, y), ch[1].at(x, y), ch[2].at(x, y)}, k);
        }
    // The pool itself is a lava lake: dark crust plates split by glowing seams, laid over the
    // blurred ripples. The part opens looking straight down at it from close by, a texel to
    // some 15 pixels, so it is made of a few large, sharp shapes rather than fine detail: plates
    // about ten texels across (four or five fill the first frame), seams a texel and a bit wide
    // with a softer glow round them. Each texel averages 4 x 4 samples, so the seams' edges are
    // smooth steps across one texel instead of staircases.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float r = std::hypot(x - 127.5f, y - 127.5f);
            const float inside = 1.0f - smoothstep(rim - 46, rim - 30, r);
            if (inside <= 0) continue;
            const float angle = std::atan2(y - 127.5f, x - 127.5f);
            const float side = 0.5f + 0.5f * std::cos(angle - 0.6f);
            const Colour hot = mix(Colour{0.45f, 0.22f, 0.95f}, Colour{0.95f, 0.25f, 0.65f}, side);
            Colour sum{0, 0, 0};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    sum = sum + lavaCrust(x + (sx + 0.5f) / 4 - 127.5f, y + (sy + 0.5f) / 4 - 127.5f, hot);
            p.at(x, y) = mix(p.at(x, y), sum * (1.0f / 16), inside);
        }
    return quantise(p);
}

RgbImage wispyClouds() {
    // A mist of teal cloud lying in the crater: the sheet sits below the plain, so only what
    // floats over the crater's floor is seen, added onto the violet pool and walls. Teal
    // against violet keeps the sum from running into white: the land has little green, and
    // the cloud's blue stays low. The part opens 15 units above the sheet, a texel to some
    // 20 pixels of the screen, so the banks are broad and soft; they fade out before the
    // picture's edges, since whatever the sheet adds at its rim would show as a line.
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float fx = x / 256.0f, fy = y / 256.0f;
            const float warp = fractalNoise(fx * 2, fy * 2, 0x3011u, 2, 0);
            const float n = fractalNoise(fx * 3.0f + warp * 0.8f, fy * 4.0f + warp * 1.2f, 0x0C10Du, 3, 0);
            float bank = smoothstep(0.30f, 0.72f, n);
            const float edge = std::min({fx, fy, 1 - fx, 1 - fy});
            bank *= smoothstep(0.0f, 0.12f, edge);
            // A thin veil everywhere the sheet shows, thicker banks drifting through it.
            const float density = 0.25f * smoothstep(0.0f, 0.12f, edge) + 0.75f * bank;
            p.at(x, y) = mix(Colour{0.05f, 0.16f, 0.22f}, Colour{0.16f, 0.44f, 0.40f}, bank) * density;
        }
    return quantise(p);
}

RgbImage cloudHeights() {
    // The bull's relief. The bump filler shifts the environment lookup by five times the
    // height's slope, so the relief is broad and smooth: slopes of a few levels a pixel move
    // the light by a dozen texels, a ripple over the hide that still leaves the body's shading
    // readable. Steeper relief would throw the lookups all over the map and break the bull into
    // noise. It tiles both ways: the bump coordinates wrap round the body.
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 64.0f, y / 64.0f, 0x401Du, 3, 4);
            const float h = std::clamp(0.5f + 1.6f * (n - 0.5f), 0.0f, 1.0f);
            p.at(x, y) = Colour{h * 0.45f, h * 0.5f, h * 0.85f};
        }
    return quantise(p);
}

RgbImage phongMap(float lightX, float lightY) {
    // The bull's polished bronze, lit from (lightX, lightY) with light (0, 0) behind the
    // viewer: warm gold where the hide faces the camera, a white-hot highlight where the normal
    // meets the light, and, where the normals turn edge-on, a cool violet rim that the crater's
    // glow would throw on it. The rim is lit, not black, so the bull's outline reads against
    // the black sky; texels past the unit disc (the relief pushes lookups there) carry the rim
    // on. The gold stands apart from the violet land.
    const float ll = std::sqrt(lightX * lightX + lightY * lightY + 1.0f);
    const float lx = lightX / ll, ly = lightY / ll, lz = 1.0f / ll;
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = (x - 128) / 127.0f, dy = (y - 128) / 127.0f;
            const float r2 = std::min(1.0f, dx * dx + dy * dy);
            const float nz = std::sqrt(1 - r2);
            const float lit = std::max(0.0f, dx * lx + dy * ly + nz * lz);
            const Colour body = Colour{0.78f, 0.52f, 0.20f} * (0.25f + 0.75f * std::pow(nz, 1.3f));
            const float edge = std::pow(1.0f - nz, 3.0f);
            const Colour rim = Colour{0.45f, 0.35f, 0.95f} * (0.75f * edge);
            const Colour sheen = Colour{1.0f, 0.85f, 0.55f} * (0.35f * std::pow(lit, 10.0f));
            const Colour highlight = Colour{1, 1, 1} * (1.1f * std::pow(lit, 70.0f));
            p.at(x, y) = body * (1.0f - edge) + rim + sheen + highlight;
        }
    return quantise(p);
}

RgbImage endSheen() {
    // The ending's wall is flat, so its face reads one texel: row 128, at the column its
    // normal gives, which sweeps from about 21 to 235 as the wall turns a radian either way, a
    // full sweep every three seconds. The relief moves the lookup off that texel by five times
    // its slope, wrapping round the map. So the face's own colour must change only a little
    // and slowly along the columns, or the whole plate flickers from hue to hue as it swings:
    // it is one warm metal, a burnished bronze turned one way, pale gold facing, a cooler
    // champagne turned the other. What changes a lot lies off the face's row, where only the
    // relief's slopes look: above it a band of bright sky and a row of soft lamps, below it
    // a dark bronze floor, so slopes facing up flash pale and those facing down fall into
    // shadow, and the letters' and frame's shoulders glint one lamp after another as the
    // wall turns. The map is lit all over (no slope turns onto black) and wraps both ways.
    Picture p(256, 256);
    const Colour bronze{0.80f, 0.50f, 0.26f}, gold{0.92f, 0.72f, 0.40f}, champagne{0.86f, 0.80f, 0.62f};
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            const float U = u * 2 * kPiF / 256.0f, V = v * 2 * kPiF / 256.0f;
            // Along the columns: one smooth swing of tint, periodic, gold at the facing column.
            const float s = std::sin(U - kPiF);  // -1 at column 64, 0 at 128, +1 at 192
            Colour body = s < 0 ? mix(gold, bronze, -s) : mix(gold, champagne, s);
            // Along the rows: light from above, deeper shade below, the face's row between.
            const float light = 0.84f - 0.34f * std::sin(V - kPiF) - 0.10f * std::cos(V - kPiF);
            Colour c = body * light;
            const float dv = std::remainder(float(v) - 128.0f, 256.0f);
            // A thin bright skyline above the face and a fainter one below.
            c = c + Colour{1.0f, 0.95f, 0.85f} * (0.32f * std::exp(-std::pow((dv + 40.0f) / 5.0f, 2.0f)));
            c = c + Colour{0.90f, 0.70f, 0.45f} * (0.14f * std::exp(-std::pow((dv - 46.0f) / 6.0f, 2.0f)));
            // Lamps close above the face's row: the shallow slopes reach them.
            for (int lamp = 0; lamp < 8; ++lamp) {
                const float du = std::remainder(float(u) - (16.0f + 32.0f * lamp), 256.0f);
                const float ddv = dv + 18.0f;
                c = c + Colour{1.0f, 0.96f, 0.88f} * (0.45f * std::exp(-(du * du + ddv * ddv) / 40.0f));
            }
            p.at(u, v) = c;
        }
    return quantise(p);
}

RgbImage chromeStudio(float gain) {
    // Part five adds its object onto the blurred last frame: wherever the object stays, the
    // frame climbs by what the map gives less what the blur loses (a few levels a frame). So
    // the map's ground is near black and its light is thin: a cyan rim where the normal turns
    // edge-on, which outlines the knot's tube against the dark wherever it is and however far,
    // and a few fine violet and cyan streaks across the face that sweep over the surface as it
    // tumbles, so no pixel takes them for long. `gain` is the brightest texel. Every colour
    // mixes all three channels so that none of them runs into its limit long before the rest.
    Picture p(256, 256);
    const Colour cyan{0.30f, 0.85f, 1.0f}, violet{0.75f, 0.35f, 1.0f};
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            const float nx = (u - 128) / 127.0f, ny = (v - 128) / 127.0f;
            const float len = std::sqrt(nx * nx + ny * ny);
            // The face carries a faint violet glow on every other 2 x 2 block of texels only.
            // Near the camera the knot's layers overlap over much of the frame, and a level
            // or so from each layer on every pixel outruns what the blur's rounding takes
            // away, piling up into flat white; the broken glow puts in half as much, so it
            // takes twice the layers to burn, yet still leaves a haze behind the far passes.
            const bool lit = ((u >> 1) + (v >> 1)) % 2 == 0;
            Colour c = violet * (lit ? 0.07f * (1.0f - std::min(1.0f, len)) : 0.0f);
            // The rim: a narrow band just inside the edge of the unit disc, carried on outside.
            const float rim = std::exp(-std::pow((std::min(len, 0.97f) - 0.97f) / 0.045f, 2.0f));
            c = c + cyan * (0.85f * rim);
            // Streaks: two thin diagonals and a thin ring.
            const float d1 = (nx * 0.8f + ny * 0.6f - 0.25f) / 0.025f;
            const float d2 = (nx * -0.45f + ny * 0.89f + 0.35f) / 0.025f;
            const float d3 = (len - 0.55f) / 0.02f;
            c = c + violet * (0.9f * std::exp(-d1 * d1)) + cyan * (0.7f * std::exp(-d2 * d2)) +
                violet * (0.6f * std::exp(-d3 * d3));
            p.at(u, v) = c * gain;
        }
    return quantise(p);
}

RgbImage chromeNight() {
    // A warm dusk for the blob that swims in part six's blue tunnel. The blob's surface ripples
    // and pinches every frame, so any sharp line in its reflection turns into crinkles: the
    // map is all broad, soft light. An amber glow wide about the horizon, a sky going from rose
    // to deep violet, two large soft highlights up high, and a dark plum floor lit warmly near
    // the horizon, so the lower half of every bulge turns dark and the shape reads by its
    // shading, like molten gold. Nothing reaches full white: the blob is opaque, and its
    // light should not clip.
    return chromeBall([](Dir r) {
        const float az = std::atan2(r.x, r.z), e = r.y;
        const Colour horizon = Colour{0.95f, 0.60f, 0.26f} * (0.70f * std::exp(-e * e * 14.0f)) +
                               Colour{1.0f, 0.82f, 0.50f} * (0.22f * std::exp(-e * e * 60.0f));
        Colour c;
        if (e >= 0) {
            c = palette({{0.80f, 0.40f, 0.30f}, {0.62f, 0.22f, 0.40f}, {0.30f, 0.10f, 0.38f},
                         {0.14f, 0.05f, 0.26f}},
                        std::sqrt(e));
        } else {
            const float d = std::min(1.0f, -e);
            c = mix(Colour{0.30f, 0.12f, 0.14f}, Colour{0.07f, 0.03f, 0.08f}, std::sqrt(d));
        }
        c = c + horizon;
        const float boxes[2][4] = {{0.6f, 0.55f, 0.55f, 0.62f}, {-2.2f, 0.40f, 0.45f, 0.45f}};
        for (const auto& b : boxes) {
            const float da = std::remainder(az - b[0], 2 * kPiF), de = e - b[1];
            const float w = std::exp(-(da * da) / (b[2] * b[2]) - (de * de) / (0.3f * b[2] * b[2]));
            c = c + Colour{1.0f, 0.90f, 0.74f} * (b[3] * w);
        }
        return Colour{std::min(c.r, 0.94f), std::min(c.g, 0.90f), std::min(c.b, 0.88f)};
    });
}

}  // namespace assets

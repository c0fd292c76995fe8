#include "assets/BallScenes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "assets/Noise.h"
#include "assets/Shapes.h"
#include "core/MathConstants.h"

namespace assets {

namespace {

// The heading and pitch (degrees) that turn a camera at `position` to face the origin: the
// show's view matrix is T(-position) * Ry(heading) * Rx(pitch) * Rz(bank).
void aimAtOrigin(Vec3 position, float& heading, float& pitch) {
    // The origin seen from the camera is d = -position. The heading turns d into the y-z plane
    // (x' = 0, z' = the horizontal distance r), the pitch then lifts it onto the +z axis.
    const double dx = -position.x, dy = -position.y, dz = -position.z;
    const double r = std::sqrt(dx * dx + dz * dz);
    const double toDegrees = 180.0 / kPi;
    heading = float(std::atan2(dx, dz) * toDegrees);
    pitch = float(std::atan2(-dy, r) * toDegrees);
}

// The show shades a plain coloured face by its normal turned with the object alone (not with
// the camera) against the eye's line of sight, so faces are lit when they point towards world
// -z, wherever the camera is. The cameras therefore swing round the front, the -z side.
const float kFront = -kPiF / 2;

Surface coloured(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    Surface s;
    s.name = name;
    s.red = r;
    s.green = g;
    s.blue = b;
    return s;
}

// A motion as functions of scene time in seconds, sampled once a second into keys.
struct Motion {
    std::function<Vec3(float)> position;
    std::function<Vec3(float)> angles;  // heading, pitch, bank in degrees
    float scale = 1;
};

std::vector<MotionKey> sample(const Motion& m, float fps) {
    std::vector<MotionKey> keys;
    for (int second = 0; second <= kBallSceneSeconds; ++second) {
        const float t = float(second);
        MotionKey k;
        k.position = m.position(t);
        const Vec3 a = m.angles(t);
        k.heading = a.x;
        k.pitch = a.y;
        k.bank = a.z;
        k.scale = {m.scale, m.scale, m.scale};
        k.frame = int(std::lround(t * fps));
        keys.push_back(k);
    }
    return keys;
}

// Camera keys once a second along `path`, each aimed at the origin. Headings are unwrapped
// so that the spline between two keys never turns the long way round.
std::vector<MotionKey> cameraKeys(const std::function<Vec3(float)>& path, float fps,
                                  const std::function<float(float)>& bank) {
    std::vector<MotionKey> keys;
    float previousHeading = 0;
    for (int second = 0; second <= kBallSceneSeconds; ++second) {
        const float t = float(second);
        MotionKey k;
        k.position = path(t);
        aimAtOrigin(k.position, k.heading, k.pitch);
        if (second > 0) {
            while (k.heading - previousHeading > 180) k.heading -= 360;
            while (k.heading - previousHeading < -180) k.heading += 360;
        }
        previousHeading = k.heading;
        k.bank = bank(t);
        k.frame = int(std::lround(t * fps));
        keys.push_back(k);
    }
    return keys;
}

// The light sits still above the scene; the show reads its keys but never uses them.
std::vector<MotionKey> lightKeys(float fps) {
    MotionKey a, b;
    a.position = b.position = {-60, 80, -40};
    a.heading = b.heading = 45;
    a.pitch = b.pitch = 35;
    b.frame = int(std::lround(kBallSceneSeconds * fps));
    return {a, b};
}

Vec3 orbit(float radius, float angle, float y) {
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

SceneDesc makeScene(float fps) {
    SceneDesc s;
    s.firstFrame = 0;
    s.lastFrame = int(std::lround(kBallSceneSeconds * fps));
    s.framesPerSecond = fps;
    s.light = lightKeys(fps);
    return s;
}

// A white surface carrying `image` mapped along z over a unit sphere's 2 x 2 x 2 box.
Surface mappedAlongZ(const char* name, const char* image) {
    Surface s = coloured(name, 255, 255, 255);
    s.textured = true;
    s.map.image = image;
    s.map.axis = 2;
    s.map.size = {2, 2, 2};
    return s;
}

}  // namespace

std::vector<NamedMesh> ballSceneObjects() {
    std::vector<NamedMesh> out;

    Mesh boll;
    boll.surfaces.push_back(mappedAlongZ("BollSkin", "part2/bolltex.pcx"));
    addSphere(boll, 1.0f, 4, 0);
    out.push_back({"part2/boll.lwo", boll});

    Mesh torus;
    torus.surfaces.push_back(coloured("TorusViolet", 150, 90, 255));
    // Drawn flat, one colour a face, and in the second scene seen from close by at 13 times
    // this size: a slim tube, so that even there the halo stays a ring round the knot rather
    // than a bloated band across the frame; 50 faces round the tube and 148 along the ring keep
    // each shading step to a pixel or two, so the tube reads as smooth rather than tiled; its
    // 14800 triangles are just inside what one mesh can hold.
    addTorus(torus, 1.0f, 0.24f, 148, 50, 0);
    out.push_back({"part2/torus.lwo", torus});

    Mesh ring;
    ring.surfaces.push_back(coloured("RingIce", 170, 210, 255));
    addRing(ring, 0.86f, 1.0f, 0.08f, 96, 0);
    out.push_back({"part2/ring.lwo", ring});

    Mesh pearl;
    // A nacre skin mapped along z, the way the second scene's camera looks at the pearls: the
    // picture carries the pearl's own shading and sheen, since an image-mapped face is not lit.
    pearl.surfaces.push_back(mappedAlongZ("PearlRose", "part2/pearltex.pcx"));
    addSphere(pearl, 1.0f, 4, 0);
    out.push_back({"part2/pearl.lwo", pearl});
    return out;
}

std::vector<SceneDesc> ballScenes() {
    std::vector<SceneDesc> scenes;

    // Scene one: a textured ball and a torus chase each other round the knot inside a
    // tumbling ring; the camera swings wide across the front and rises and falls.
    {
        const float fps = 40;
        SceneDesc s = makeScene(fps);
        Motion ball{[](float t) { return orbit(25, 0.45f * t, 5 * std::sin(0.7f * t)); },
                    [](float t) {
                        return Vec3{40 * t, 15 * std::sin(0.5f * t), 0};
                    },
                    6};
        Motion torus{[](float t) { return orbit(27, 0.45f * t + kPiF, -5 * std::sin(0.7f * t)); },
                     [](float t) {
                         return Vec3{-30 * t, 70 * t, 20 * t};
                     },
                     4.5f};
        Motion ring{[](float) {
                        return Vec3{0, 0, 0};
                    },
                    [](float t) {
                        return Vec3{20 * t, 35 * std::sin(0.4f * t), 25 * std::sin(0.23f * t)};
                    },
                    13};
        s.objects = {{"part2/boll.lwo", sample(ball, fps)},
                     {"part2/torus.lwo", sample(torus, fps)},
                     {"part2/ring.lwo", sample(ring, fps)}};
        s.camera = cameraKeys(
            // The part's opening shot, fifteen seconds long: it starts close in, high on the
            // right, just outside the blue shell, and pulls back and down while sweeping across the
            // front to the left, so the whole cluster opens up round the knot.
            [](float t) {
                const float u = std::min(t, 16.0f) / 16.0f, e = u * u * (3 - 2 * u);
                return orbit(42 + 44 * e, kFront - 0.95f + 1.6f * e, 24 - 36 * e + 3 * std::sin(0.9f * t));
            },
            fps, [](float t) { return 14 * std::sin(0.35f * t); });
        scenes.push_back(s);
    }
    // Scene two: a big torus lies round the knot like a halo; two pearls loop through it on
    // polar orbits; the camera swings in close and out again.
    {
        const float fps = 25;
        SceneDesc s = makeScene(fps);
        Motion halo{[](float) {
                        return Vec3{0, 0, 0};
                    },
                    [](float t) {
                        return Vec3{12 * t, 50 + 25 * std::sin(0.3f * t), 10 * std::sin(0.2f * t)};
                    },
                    13};
        Motion pearlA{[](float t) {
                          return Vec3{0, 24 * std::sin(0.8f * t), 24 * std::cos(0.8f * t)};
                      },
                      [](float t) {
                          return Vec3{0, 0, 0};
                      },
                      3};
        Motion pearlB{[](float t) {
                          return Vec3{24 * std::cos(0.8f * t + 1.5f), 24 * std::sin(0.8f * t + 1.5f), 0};
                      },
                      [](float t) {
                          return Vec3{0, 0, 0};
                      },
                      3};
        Motion ball{[](float t) { return orbit(30, -0.35f * t, 12 * std::cos(0.5f * t)); },
                    [](float t) {
                        return Vec3{-50 * t, 0, 0};
                    },
                    4};
        s.objects = {{"part2/torus.lwo", sample(halo, fps)},
                     {"part2/pearl.lwo", sample(pearlA, fps)},
                     {"part2/pearl.lwo", sample(pearlB, fps)},
                     {"part2/boll.lwo", sample(ball, fps)}};
        s.camera = cameraKeys(
            // From far and low on the left, looking up through the halo, the camera climbs and
            // closes in over the top until the halo fills the frame, then banks away.
            [](float t) {
                const float u = std::min(t, 16.0f) / 16.0f, e = u * u * (3 - 2 * u);
                return orbit(82 - 40 * e, kFront + 0.9f - 1.3f * e, -28 + 54 * e);
            },
            fps, [](float t) { return -20 * std::sin(0.28f * t + 0.4f); });
        scenes.push_back(s);
    }
    // Scene three: a gyroscope of three rings turning on different axes round a textured ball
    // at the heart of the knot; the camera sweeps across the front, high and low.
    {
        const float fps = 25;
        SceneDesc s = makeScene(fps);
        Motion inner{[](float) { return Vec3{0, 0, 0}; }, [](float t) { return Vec3{0, 60 * t, 0}; }, 15};
        Motion middle{[](float) { return Vec3{0, 0, 0}; }, [](float t) { return Vec3{45 * t, 0, 90}; }, 20};
        Motion outer{[](float) {
                         return Vec3{0, 0, 0};
                     },
                     [](float t) {
                         return Vec3{0, -30 * t, 35 * t};
                     },
                     25};
        Motion core{[](float) {
                        return Vec3{0, 0, 0};
                    },
                    [](float t) {
                        return Vec3{25 * t, 10 * t, 0};
                    },
                    3.5f};
        s.objects = {{"part2/ring.lwo", sample(inner, fps)},
                     {"part2/ring.lwo", sample(middle, fps)},
                     {"part2/ring.lwo", sample(outer, fps)},
                     {"part2/boll.lwo", sample(core, fps)}};
        s.camera = cameraKeys(
            // The last shot swings side to side and top to bottom round the gyroscope, breathing
            // in and out, with the horizon rolling; it ends far out as the part fades.
            [](float t) {
                return orbit(52 + 12 * std::sin(0.5f * t) + 0.6f * std::min(t, 16.0f),
                             kFront + 0.75f * std::sin(0.42f * t),
                             38 * std::cos(0.33f * t));
            },
            fps, [](float t) { return 24 * std::sin(0.23f * t); });
        scenes.push_back(s);
    }
    return scenes;
}

RgbImage ballTexture() {
    // A glowing planet skin: violet bands with hot cracks, tiling so the wrapped
    // coordinates at the sphere's back stay seamless.
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float fx = x / 256.0f, fy = y / 256.0f;
            const float n = fractalNoise(fx * 8, fy * 8, 0xB0115EEDu, 5, 8);
            const float band = 0.5f + 0.5f * std::sin((fy + 0.15f * n) * 2 * kPiF * 4);
            const float crack = std::pow(
                1.0f - std::fabs(2 * fractalNoise(fx * 4, fy * 4, 0xC4AC3u, 4, 4) - 1), 12.0f);
            Colour c = mix(Colour{0.10f, 0.04f, 0.30f}, Colour{0.45f, 0.25f, 0.85f}, band * n);
            c = c + Colour{1.0f, 0.75f, 0.95f} * crack;
            p.at(x, y) = c;
        }
    return quantise(p);
}

RgbImage pearlTexture() {
    // The front half of a lit pearl seen straight on, as the planar map lays it over both
    // halves: rose nacre darkening towards the rim, soft lilac and mint sheen in swirling
    // bands, and a white highlight up and to the left of the centre. Outside the disc the
    // rim's colour carries on, so no corner can bring a seam.
    Picture p(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float fx = (x + 0.5f) / 128.0f - 1, fy = (y + 0.5f) / 128.0f - 1;
            const float r = std::min(1.0f, std::sqrt(fx * fx + fy * fy));
            const float facing = std::sqrt(std::max(0.0f, 1 - r * r));
            const float n = fractalNoise(x / 256.0f * 6, y / 256.0f * 6, 0x9EA71u, 4, 6);
            const float swirl = 0.5f + 0.5f * std::sin((r * 3.0f + 2.5f * n) * 2 * kPiF);
            Colour c = mix(Colour{1.0f, 0.52f, 0.78f}, Colour{0.80f, 0.62f, 1.0f}, 0.55f * swirl);
            c = mix(c, Colour{0.70f, 1.0f, 0.86f}, 0.18f * swirl * r);
            c = c * (0.22f + 0.70f * facing);
            const float hx = fx + 0.32f, hy = fy - 0.36f;
            const float glint = std::exp(-(hx * hx + hy * hy) * 22.0f);
            p.at(x, y) = c + Colour{1, 1, 1} * (0.75f * glint);
        }
    return quantise(p);
}

}  // namespace assets

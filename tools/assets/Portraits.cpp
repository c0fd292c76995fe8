#include <algorithm>
#include <cmath>

#include "assets/Pictures.h"

// The credits' portraits: a bust per person, a signed-distance figure of our own shaded by a
// key light and a rim light, each with its own face, hair and things worn, so the four read
// as four people at a glance.
namespace assets {

namespace {

struct P3 {
    float x, y, z;
};
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float len(P3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline float len2(float x, float y) { return std::sqrt(x * x + y * y); }

// Distance to an ellipsoid (a close bound, good enough for sphere tracing).
float ellipsoid(P3 p, P3 c, P3 r) {
    const P3 q{(p.x - c.x) / r.x, (p.y - c.y) / r.y, (p.z - c.z) / r.z};
    const float k0 = len(q);
    const P3 q2{q.x / r.x, q.y / r.y, q.z / r.z};
    const float k1 = len(q2);
    return k1 > 0 ? k0 * (k0 - 1.0f) / k1 : -std::min({r.x, r.y, r.z});
}

float sphere(P3 p, P3 c, float r) { return len(p - c) - r; }

float capsule(P3 p, P3 a, P3 b, float r) {
    const P3 pa = p - a, ba = b - a;
    const float h = std::clamp(
        (pa.x * ba.x + pa.y * ba.y + pa.z * ba.z) / (ba.x * ba.x + ba.y * ba.y + ba.z * ba.z), 0.0f, 1.0f);
    return len(P3{pa.x - ba.x * h, pa.y - ba.y * h, pa.z - ba.z * h}) - r;
}

// A ring in the x-y plane (glasses' rims) or the x-y plane turned about y (headphone band).
float ringXY(P3 p, P3 c, float R, float r) {
    const P3 q = p - c;
    return len2(len2(q.x, q.y) - R, q.z) - r;
}

float smin(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b * (1 - h) + a * h - k * h * (1 - h);
}
float smax(float a, float b, float k) { return -smin(-a, -b, k); }

enum Material { kSkin, kHair, kCloth, kShine };

struct Person {
    P3 headRadii;
    int hair;  // 0 short and bearded, 1 long, 2 bun, 3 crest with headphones
    bool glasses;
    Colour skin, hairColour, cloth;
};

const Person kPeople[4] = {
    {{0.36f, 0.46f, 0.40f}, 0, true, {0.85f, 0.62f, 0.95f}, {0.35f, 0.20f, 0.70f}, {0.30f, 0.18f, 0.75f}},
    {{0.33f, 0.49f, 0.38f}, 1, false, {0.55f, 0.75f, 1.00f}, {0.20f, 0.35f, 0.95f}, {0.15f, 0.30f, 0.70f}},
    {{0.39f, 0.43f, 0.40f}, 2, false, {1.00f, 0.60f, 0.85f}, {0.75f, 0.20f, 0.55f}, {0.55f, 0.15f, 0.50f}},
    {{0.35f, 0.45f, 0.39f}, 3, true, {0.55f, 0.95f, 0.90f}, {0.20f, 0.80f, 0.65f}, {0.15f, 0.45f, 0.55f}},
};

// The figure's distance at p, and which material is nearest.
float figure(const Person& who, P3 p, Material* material) {
    const P3 head{0, 0.25f, 0};
    float skin = ellipsoid(p, head, who.headRadii);
    // Jaw: narrower towards the chin.
    skin = smin(skin, ellipsoid(p, {0, 0.02f, 0.06f}, {who.headRadii.x * 0.72f, 0.22f, 0.30f}), 0.08f);
    skin = smin(skin, capsule(p, {0, -0.45f, -0.02f}, {0, 0.0f, -0.02f}, 0.15f), 0.06f);  // neck
    skin = smin(skin, ellipsoid(p, {0, 0.17f, 0.40f}, {0.055f, 0.10f, 0.08f}), 0.04f);    // nose
    for (float s : {-1.0f, 1.0f}) {
        skin = smin(skin, ellipsoid(p, {s * who.headRadii.x, 0.23f, 0}, {0.05f, 0.09f, 0.05f}),
                    0.02f);                                                       // ears
        skin = smax(skin, -sphere(p, {s * 0.13f, 0.31f, 0.40f}, 0.075f), 0.03f);  // eye sockets
        skin = std::min(skin, sphere(p, {s * 0.13f, 0.31f, 0.32f}, 0.05f));       // eyes
    }
    skin = smax(skin, -ellipsoid(p, {0, 0.04f, 0.37f}, {0.10f, 0.016f, 0.06f}), 0.02f);  // mouth

    float cloth = ellipsoid(p, {0, -1.0f, -0.05f}, {0.85f, 0.50f, 0.36f});
    cloth = smin(cloth, capsule(p, {0, -0.62f, 0}, {0, -0.40f, 0}, 0.19f), 0.05f);  // collar

    float hair = 1e9f;
    float shine = 1e9f;
    const float top = ellipsoid(p, {0, 0.31f, -0.03f},
                                {who.headRadii.x + 0.04f, who.headRadii.y + 0.03f, who.headRadii.z + 0.04f});
    switch (who.hair) {
        case 0:
            // Short hair over the crown, a full beard along the jaw.
            hair = smax(top, 0.40f - p.y - 0.35f * std::max(0.0f, -p.z), 0.05f);
            hair = std::min(hair,
                            smax(ellipsoid(p, {0, 0.0f, 0.12f}, {0.31f, 0.24f, 0.30f}), p.y - 0.10f, 0.04f));
            hair = smax(hair, -ellipsoid(p, {0, 0.04f, 0.40f}, {0.09f, 0.035f, 0.08f}),
                        0.02f);  // the mouth shows
            break;
        case 1:
            // Long hair falling to the shoulders behind the face, parted in the middle.
            hair = ellipsoid(p, {0, 0.02f, -0.10f}, {0.45f, 0.75f, 0.40f});
            hair = smax(hair, -(0.18f - p.z + 0.6f * std::max(0.0f, 0.45f - p.y)), 0.05f);
            hair = std::min(hair, smax(top, 0.45f - p.y, 0.04f));
            hair = smax(hair, -(std::fabs(p.x) - 0.01f + 0.2f * (p.y - 0.75f)), 0.01f);
            break;
        case 2:
            // Hair drawn back into a bun on the crown, with round earrings.
            hair = smax(top, 0.30f - p.y - 0.5f * std::max(0.0f, -p.z), 0.05f);
            hair = smin(hair, sphere(p, {0, 0.70f, -0.10f}, 0.17f), 0.06f);
            for (float s : {-1.0f, 1.0f})
                shine = std::min(shine, sphere(p, {s * (who.headRadii.x + 0.01f), 0.09f, 0.02f}, 0.045f));
            break;
        default:
            // A tall crest over shaved sides, and headphones.
            hair = ellipsoid(p, {0, 0.58f, -0.02f}, {0.07f, 0.28f, 0.42f});
            hair = smin(hair, smax(top, 0.52f - p.y, 0.03f), 0.05f);
            shine = smax(ringXY(p, head, who.headRadii.x + 0.07f, 0.035f), 0.25f - p.y, 0.01f);
            for (float s : {-1.0f, 1.0f})
                shine = std::min(
                    shine, ellipsoid(p, {s * (who.headRadii.x + 0.05f), 0.24f, 0}, {0.06f, 0.12f, 0.11f}));
            break;
    }
    if (who.glasses)
        for (float s : {-1.0f, 1.0f}) {
            shine = std::min(shine, ringXY(p, {s * 0.13f, 0.31f, 0.43f}, 0.095f, 0.014f));
            shine = std::min(
                shine, capsule(p, {s * 0.225f, 0.31f, 0.43f}, {s * who.headRadii.x, 0.29f, 0.05f}, 0.012f));
            shine = std::min(shine, capsule(p, {-0.035f, 0.32f, 0.44f}, {0.035f, 0.32f, 0.44f}, 0.012f));
        }

    float d = skin;
    Material m = kSkin;
    if (hair < d) d = hair, m = kHair;
    if (cloth < d) d = cloth, m = kCloth;
    if (shine < d) d = shine, m = kShine;
    if (material) *material = m;
    return d;
}

// The bust seen from the front, a little turned, lit from the upper left with a rim of light
// behind: a picture of size x size, black where nothing is hit. `span` units of the figure
// fill the picture's height, centred a little above the chin.
Picture bust(const Person& who, int size, float turn, float span) {
    Picture out(size, size);
    const float cs = std::cos(turn), sn = std::sin(turn);
    auto turned = [&](P3 p) { return P3{p.x * cs + p.z * sn, p.y, -p.x * sn + p.z * cs}; };
    const P3 key{-0.55f, 0.55f, 0.63f};
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // The shoulders leave through the bottom edge.
            const float half = span / 2.0f;
            const float x = (px + 0.5f - size / 2.0f) / (size / 2.0f) * half;
            const float y = (size / 2.0f - py - 0.5f) / (size / 2.0f) * half + 0.27f;
            float z = 1.5f, d = 0;
            bool hit = false;
            for (int step = 0; step < 96 && z > -1.5f; ++step) {
                d = figure(who, turned({x, y, z}), nullptr);
                if (d < 0.0015f) {
                    hit = true;
                    break;
                }
                z -= std::max(d * 0.8f, 0.002f);
            }
            if (!hit) continue;
            Material m;
            const P3 at = turned({x, y, z});
            figure(who, at, &m);
            const float e = 0.002f;
            P3 n{figure(who, turned({x + e, y, z}), nullptr) - figure(who, turned({x - e, y, z}), nullptr),
                 figure(who, turned({x, y + e, z}), nullptr) - figure(who, turned({x, y - e, z}), nullptr),
                 figure(who, turned({x, y, z + e}), nullptr) - figure(who, turned({x, y, z - e}), nullptr)};
            const float nl = len(n);
            if (nl <= 0) continue;
            n = {n.x / nl, n.y / nl, n.z / nl};
            const float diffuse = std::max(0.0f, n.x * key.x + n.y * key.y + n.z * key.z);
            const float rim = std::pow(1.0f - std::max(0.0f, n.z), 3.0f);
            // Half-vector of the key light and the viewer (+z).
            const P3 hv{key.x, key.y, key.z + 1.0f};
            const float hl = len(hv);
            const float specular = std::pow(std::max(0.0f, (n.x * hv.x + n.y * hv.y + n.z * hv.z) / hl), 40.0f);
            Colour base = m == kSkin    ? who.skin
                          : m == kHair  ? who.hairColour
                          : m == kCloth ? who.cloth
                                        : Colour{0.9f, 0.9f, 1.0f};
            Colour c = base * (0.18f + 0.95f * diffuse) + who.hairColour * (0.8f * rim) +
                       Colour{1, 1, 1} * ((m == kShine ? 0.9f : 0.25f) * specular);
            // The bust fades out towards the picture's bottom edge, below the chin.
            c = c * smoothstep(0.02f, 0.22f, float(size - 1 - py) / size);
            out.at(px, py) = c;
        }
    return out;
}

}  // namespace

Picture portraitBust(int person, int size, float span) {
    return bust(kPeople[person & 3], size, 0.18f * (person % 2 ? -1.0f : 1.0f), span);
}

}  // namespace assets

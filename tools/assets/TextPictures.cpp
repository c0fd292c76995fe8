#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "assets/Font.h"
#include "assets/Noise.h"
#include "assets/Pictures.h"
#include "core/MathConstants.h"

namespace assets {

namespace {

const Font& font(const char* file) {
    static Font bold(kFontBold), condensed(kFontCondensed), serif(kFontSerif);
    if (file == kFontCondensed) return condensed;
    if (file == kFontSerif) return serif;
    return bold;
}

// The text's ink at the largest pixel size that fits within maxWidth x maxHeight.
Plane fitText(const char* face, const std::string& text, int maxWidth, int maxHeight, int tracking = 0) {
    int size = maxHeight * 2;
    Plane mask = font(face).render(text, size, 0, tracking);
    while (size > 4 && (mask.width > maxWidth || mask.height > maxHeight)) {
        const float k = std::min(float(maxWidth) / mask.width, float(maxHeight) / mask.height);
        size = std::min(size - 1, int(size * k));
        mask = font(face).render(text, size, 0, tracking);
    }
    return mask;
}

// A copy of `mask` centred on a plane of w x h.
Plane centred(const Plane& mask, int w, int h, int dx = 0, int dy = 0) {
    Plane out(w, h);
    const int x0 = (w - mask.width) / 2 + dx, y0 = (h - mask.height) / 2 + dy;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx >= 0 && ty >= 0 && tx < w && ty < h) out.at(tx, ty) = mask.at(x, y);
        }
    return out;
}

Plane blurred(Plane p, int radius) {
    blur(p, radius);
    return p;
}

// Fades a picture to exact black over the last `margin` pixels of every edge, so an additive
// sprite never shows its rectangle.
void blackBorder(Picture& p, int margin) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int edge = std::min({x, y, p.width - 1 - x, p.height - 1 - y});
            const float k = smoothstep(0.0f, float(margin), float(edge));
            p.at(x, y) = p.at(x, y) * k;
        }
}

// Glowing lettering: a white-hot core, a tight halo in `inner` and a wide one in `outer`.
void addGlowText(Picture& p, const Plane& mask, Colour inner, Colour outer, int innerRadius,
                 int outerRadius) {
    p.addMask(blurred(mask, outerRadius), 0, 0, outer);
    p.addMask(blurred(mask, innerRadius), 0, 0, inner);
    p.addMask(mask, 0, 0, Colour{0.95f, 0.95f, 1.0f});
}

// The title word and its letters' resting places in the part (world units; the camera stands
// 15 units in front of them).
const char kTitleWord[] = "vellatrox";
const float kTitleX[9] = {-5.6f, -4.0f, -2.2f, -0.6f, 0.8f, 1.8f, 3.0f, 4.2f, 5.6f};
const float kTitleY[9] = {0.32f, 0.0f, -0.32f, 0.0f, 0.0f, 0.1f, -0.1f, 0.0f, 0.0f};

}  // namespace

namespace {

// The title part sets its nine letter sprites (3 units wide, 64 texels) at fixed centres that
// suit no font's widths, and both l's show the one picture part1/l.pcx. So each glyph is placed
// off the middle of its own picture, worked out here for the whole word at once: the two l's
// keep the distance their shared picture forces on them, and every other pair of neighbours
// gets one common gap, chosen so that no glyph has to move far from its sprite's middle.
const float kTexelsPerUnit = 64.0f / 3.0f;
const int kTitleFontSize = 35;
// Texels by which the word's ink is grown past the bold face; none: heavier letters run into
// each other's glow at this size.
const int kTitleEmbolden = 0;
// The l's centres are 1.6 units apart, wider than the word's average pitch: a bare sans stem
// there would leave a hole between them, and the word would read as two. So the l is the same
// plain stem made heavier by this much, which narrows the hole, and the rest of the word is
// tracked out wide (see kTitleReach) so that its gaps come close to what is left of the l's.
const float kTitleStemWeight = 1.5f;

struct TitleGlyph {
    Plane ink;         // cropped to its ink, bottom row on the baseline
    int x0 = 0, y0 = 0;  // top-left corner in the 64 x 64 picture
};

Plane widened(const Plane& p, int width) {
    const float k = float(width) / p.width;
    Plane out(width, p.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = p.sample((x + 0.5f) / k - 0.5f, float(y));
    return out;
}

// The ink grown by `r` texels on every side (a max over a square), for a heavier weight.
Plane emboldened(const Plane& p, int r) {
    Plane out(p.width + 2 * r, p.height + 2 * r);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float m = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x - r + dx, sy = y - r + dy;
                    if (sx >= 0 && sy >= 0 && sx < p.width && sy < p.height) m = std::max(m, p.at(sx, sy));
                }
            out.at(x, y) = m;
        }
    return out;
}

// Where a glyph's ink looks to end, inside its box: the open corners of v, x and the arm of r
// leave more air than their boxes say.
float opticalInset(char letter, bool rightSide) {
    switch (letter) {
        case 'v': return 1.5f;
        case 'x': return 1.0f;
        case 'r': return rightSide ? 1.5f : 0.0f;
        default: return 0.0f;
    }
}

struct TitleLayout {
    std::vector<float> centre;  // ink centre of each glyph, in texels from its sprite's middle
    float gap = 0, worst = 0;   // the common gap; the furthest any glyph sits off its middle
};

// How far from its sprite's middle a glyph's ink may reach, in texels: the picture's black
// border and the letter's glow take the rest (the glow's outer fringe is cut a little).
const float kTitleReach = 27.5f;

// Lays the word out with the l's `lWidth` wide: the widest common gap that keeps every glyph
// within kTitleReach of its sprite's middle, the word being tracked out as far as the sprites
// allow so the l's own gap stands out less (else the gap that keeps them nearest).
TitleLayout layTitle(const std::vector<Plane>& ink, int lWidth) {
    TitleLayout best;
    best.worst = 1e9f;
    const float pitch = (kTitleX[3] - kTitleX[2]) * kTexelsPerUnit;
    for (float gap = 0; gap <= 30; gap += 0.25f) {
        std::vector<float> c(9);
        auto width = [&](int i) { return kTitleWord[i] == 'l' ? float(lWidth) : float(ink[size_t(i)].width); };
        c[0] = 0;
        for (int i = 1; i < 9; ++i)
            c[i] = i == 3 ? c[2] + pitch
                          : c[i - 1] + width(i - 1) / 2 - opticalInset(kTitleWord[i - 1], true) + gap +
                                width(i) / 2 - opticalInset(kTitleWord[i], false);
        const float left = c[0] - width(0) / 2, right = c[8] + width(8) / 2;
        const float shift = -(left + right) / 2;
        float worst = 0;
        for (int i = 0; i < 9; ++i) {
            c[i] += shift - kTitleX[i] * kTexelsPerUnit;
            worst = std::max(worst, std::fabs(c[i]) + width(i) / 2);
        }
        if (worst <= kTitleReach || worst < best.worst) best = {c, gap, worst};
    }
    return best;
}

const TitleGlyph& titleGlyph(char letter) {
    static const std::vector<TitleGlyph> glyphs = [] {
        std::vector<TitleGlyph> g(9);
        std::vector<Plane> ink(9);
        for (int i = 0; i < 9; ++i)
            ink[i] = emboldened(font(kFontBold).render(std::string(1, kTitleWord[i]), kTitleFontSize, 0),
                                kTitleEmbolden);
        // The l: the same plain stem, a little heavier than the word's other stems.
        const int lWidth = int(std::lround(ink[2].width * kTitleStemWeight));
        const TitleLayout layout = layTitle(ink, lWidth);
        const Plane l = widened(ink[2], lWidth);
        // x-height letters stand with their middle on the picture's middle; the heights the
        // part gives the letters are taken back out, the two l's meeting halfway.
        const int xHeight = ink[size_t(std::string(kTitleWord).find('x'))].height;
        const float baseline = 32.0f + xHeight / 2.0f;
        for (int i = 0; i < 9; ++i) {
            g[i].ink = kTitleWord[i] == 'l' ? l : ink[size_t(i)];
            const float lift = kTitleWord[i] == 'l' ? (kTitleY[2] + kTitleY[3]) / 2.0f : kTitleY[i];
            g[i].x0 = int(std::lround(32.0f + layout.centre[i] - g[i].ink.width / 2.0f));
            g[i].y0 = int(std::lround(baseline + lift * kTexelsPerUnit)) - g[i].ink.height;
        }
        return g;
    }();
    for (int i = 0; i < 9; ++i)
        if (kTitleWord[i] == letter) return glyphs[size_t(i)];
    static const TitleGlyph none;
    return none;
}

}  // namespace

namespace {

// A letter picture: the glyph's ink at its place in the 64 x 64 picture, with its glow.
RgbImage glowPicture(const TitleGlyph& g) {
    Picture p(64, 64);
    // At rest a texel is 1.6 pixels. On the way in a sprite is drawn up to twelve times its
    // size, nearest texel: the ink is softened by a pixel and the glows are soft, so the
    // enlarged blocks step gently. The letters are added onto the marble, whose two layers
    // reach half a channel each: the face is a pale ice blue well short of white and the glows
    // are thin and dim, so a letter over a bright patch stays a letter instead of clipping
    // into a white smear; the violet halo keeps to the space between the letters.
    Plane placed(64, 64);
    for (int y = 0; y < g.ink.height; ++y)
        for (int x = 0; x < g.ink.width; ++x) {
            const int tx = g.x0 + x, ty = g.y0 + y;
            if (tx >= 0 && ty >= 0 && tx < 64 && ty < 64) placed.at(tx, ty) = g.ink.at(x, y);
        }
    const Plane mask = blurred(placed, 1);
    p.addMask(blurred(mask, 5), 0, 0, Colour{0.16f, 0.06f, 0.30f});
    p.addMask(blurred(mask, 2), 0, 0, Colour{0.10f, 0.14f, 0.26f});
    p.addMask(mask, 0, 0, Colour{0.58f, 0.62f, 0.66f});
    blackBorder(p, 5);
    return quantise(p);
}

// The glyph of the title word's letter `i` as the title card sets it: the part's own, but for
// the l's, each placed on its own so that the gaps e-l, l-l and l-a are equal and both stand on
// the baseline.
TitleGlyph cardGlyph(int i) {
    TitleGlyph g = titleGlyph(kTitleWord[i]);
    if (kTitleWord[i] != 'l') return g;
    // Ink centres along the word, in texels.
    auto along = [](int k, const TitleGlyph& t) { return kTitleX[k] * kTexelsPerUnit + t.x0 + t.ink.width / 2.0f - 32.0f; };
    const TitleGlyph &e = titleGlyph('e'), &a = titleGlyph('a');
    const float right = along(1, e) + e.ink.width / 2.0f, left = along(4, a) - a.ink.width / 2.0f;
    const float w = float(g.ink.width), gap = (left - right - 2 * w) / 3;
    const float centre = right + gap + w / 2 + (i == 3 ? w + gap : 0.0f);
    g.x0 = int(std::lround(32.0f + centre - kTitleX[i] * kTexelsPerUnit - w / 2));
    // The part's halfway height for both l's, taken back to this l's own.
    g.y0 += int(std::lround((kTitleY[i] - (kTitleY[2] + kTitleY[3]) / 2.0f) * kTexelsPerUnit));
    return g;
}

}  // namespace

RgbImage glowLetter(char letter) { return glowPicture(titleGlyph(letter)); }

RgbImage titlePicture() {
    // The picture the show holds between the title part and the crater: the title word as it
    // stands at rest in the part, so the word stays on while the moving marble behind it
    // settles into a still one. Each letter picture is added exactly as the sprite filler
    // draws it at rest: 102 pixels square at its centre on screen, nearest texel, added with
    // saturation; only the two l's, which share one picture in the part, each take their own
    // place here, evenly spaced between the e and the a and on the word's baseline, so the
    // word settles as it comes to rest. Behind it, the marble's two layers frozen at about the scales the part
    // shows them then, a little dimmer towards the edges.
    const int W = 512, H = 256;
    const RgbImage marble = rotoMap();
    auto at = [&](int x, int y) {
        const uint8_t* c = &marble.rgb[(size_t(y & 255) * 256 + size_t(x & 255)) * 3];
        return Colour{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
    };
    auto texel = [&](float u, float v) {  // bilinear, wrapping: the marble is enlarged here
        const float fu = std::floor(u), fv = std::floor(v);
        const int x = int(fu), y = int(fv);
        return mix(mix(at(x, y), at(x + 1, y), u - fu), mix(at(x, y + 1), at(x + 1, y + 1), u - fu), v - fv);
    };
    Picture p(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float dx = x - 256.0f, dy = y - 128.0f;
            const float a1 = 0.35f, a2 = -0.9f;
            const float u1 = (dx * std::cos(a1) - dy * std::sin(a1)) * 0.34f + 40.0f,
                        v1 = (dx * std::sin(a1) + dy * std::cos(a1)) * 0.34f + 90.0f;
            const float u2 = (dx * std::cos(a2) - dy * std::sin(a2)) * 0.5f + 170.0f,
                        v2 = (dx * std::sin(a2) + dy * std::cos(a2)) * 0.5f + 20.0f;
            const float r = std::sqrt(dx * dx / (300.0f * 300.0f) + dy * dy / (170.0f * 170.0f));
            p.at(x, y) = (texel(u1, v1) + texel(u2, v2)) * (0.95f - 0.25f * r * r);
        }
    RgbImage out = quantise(p);
    const int size = 102;  // 3 units at the letters' depth of 15, 512 pixels a unit of x / z
    const int64_t step = (int64_t(64) << 16) / size;
    for (int i = 0; i < 9; ++i) {
        const RgbImage letter = glowPicture(cardGlyph(i));
        const int cx = int(kTitleX[i] * W / 15.0) + W / 2;
        const int cy = int(-kTitleY[i] * W / 15.0) + H / 2;
        const int ix = cx - size / 2, iy = cy - size / 2;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int tx = ix + x, ty = iy + y;
                if (tx < 0 || ty < 0 || tx >= W || ty >= H) continue;
                const int su = int((x * step) >> 16), sv = int((y * step) >> 16);
                const uint8_t* s = &letter.rgb[(size_t(sv) * 64 + su) * 3];
                uint8_t* d = &out.rgb[(size_t(ty) * W + tx) * 3];
                for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::min(255, d[k] + s[k]));
            }
    }
    return out;
}

// The group that presents the show; a made-up name.
const char* const kGroupName = "quillomar";

RgbImage presentsPicture() {
    // The show fades this strip up and out over four seconds across the middle of the screen:
    // the group's name large and warm above, a small "presents" below, in the title's blues.
    Picture p(512, 64);
    const Plane name = fitText(kFontBold, kGroupName, 380, 25, 5);
    const Plane presents = fitText(kFontBold, "presents", 190, 16, 3);
    // Tops at rows 9 and 38 (centred() takes offsets from the middle); JPEG's blocks spread
    // a glow's light a few pixels, so both keep clear of the strip's black rim.
    const Plane nameMask = centred(name, 512, 64, 0, 9 - (64 - name.height) / 2);
    const Plane presentsMask = centred(presents, 512, 64, 0, 38 - (64 - presents.height) / 2);
    addGlowText(p, nameMask, Colour{0.55f, 0.30f, 0.18f}, Colour{0.45f, 0.12f, 0.30f}, 2, 6);
    addGlowText(p, presentsMask, Colour{0.30f, 0.40f, 0.90f}, Colour{0.20f, 0.10f, 0.50f}, 2, 4);
    blackBorder(p, 8);
    return quantise(p);
}

namespace {

// The credits lay a caption (118 x 44) over columns 197-314 and rows 70-113 of the person's
// picture. The caption is the role word: it sweeps up about a second before its first
// portrait and stays bright through that portrait, so that portrait leaves the place empty
// and the word is only ever drawn once. Only the second coder's window falls after the
// coding caption's sweep has faded; his portrait sets the word itself, at the same place and
// from the same ink, so the caption's last light lands on it rather than beside it.
constexpr int kCaptionLeft = 197, kCaptionTop = 70;
constexpr int kRoleX = 3, kRoleY = 3;

Plane roleInk(const std::string& word) { return fitText(kFontBold, word, 96, 22, 1); }

}  // namespace

RgbImage captionPicture(const std::string& word) {
    Picture p(118, 44);
    const Plane ink = roleInk(word);
    p.addMask(blurred(ink, 2), kRoleX, kRoleY, Colour{0.30f, 0.22f, 0.45f});
    p.addMask(ink, kRoleX, kRoleY, Colour{0.92f, 0.88f, 1.0f});
    return quantise(p);
}

RgbImage creditPicture(const std::string& name, int index) {
    const int W = 512, H = 128;
    Picture p(W, H);
    static const Colour tints[4] = {
        {0.55f, 0.30f, 1.0f}, {0.25f, 0.55f, 1.0f}, {0.95f, 0.35f, 0.80f}, {0.30f, 0.90f, 0.85f}};
    // The role word (the caption's), then what the person did within it.
    static const char* const roles[4][2] = {
        {"coding", "engine"}, {"coding", "effects"}, {"music", "sound"}, {"design", "graphics"}};
    const Colour tint = tints[index & 3];

    // A soft disc of the person's colour behind the head and a thin ring round it, then the
    // bust over them: head and neck fill the picture's height.
    const float cx = 118, cy = 64;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 200; ++x) {
            const float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 60.0f;
            p.at(x, y) = tint * (0.20f * std::exp(-r * r * 1.6f) +
                                 0.30f * std::exp(-std::pow((r - 0.88f) * 24.0f, 2.0f)));
        }
    // The bust keeps off the top and bottom rows: JPEG would carry a head that touched them
    // into the picture's edge, and an additive picture shows its rectangle there.
    const int size = 112;
    const Picture figure = portraitBust(index, size, 1.35f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Colour c = figure.at(x, y);
            if (c.r + c.g + c.b > 0) p.at(62 + x, 6 + y) = c;
        }

    // The name above the role, both from the caption's left edge.
    const int left = kCaptionLeft + kRoleX;
    const Plane text = fitText(kFontBold, name, 250, 38, 2);
    Plane placed(W, H);
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) placed.at(left + x, 60 - text.height + y) = text.at(x, y);
    addGlowText(p, placed, tint * 0.55f, tint * 0.30f, 3, 10);
    // A hairline in the person's colour between name and role.
    for (int x = left; x < left + 250; ++x) {
        const float k = 1.0f - float(x - left) / 250.0f;
        p.at(x, 65) = p.at(x, 65) + tint * (0.55f * k);
        p.at(x, 64) = p.at(x, 64) + tint * (0.20f * k);
        p.at(x, 66) = p.at(x, 66) + tint * (0.20f * k);
    }
    const Plane role = roleInk(roles[index & 3][0]);
    const int roleTop = kCaptionTop + kRoleY;
    if ((index & 3) == 1) {
        p.addMask(blurred(role, 2), left, roleTop, tint * 0.45f);
        p.addMask(role, left, roleTop, mix(tint, Colour{1, 1, 1}, 0.6f));
    }
    const Plane detail = fitText(kFontBold, roles[index & 3][1], 140, 16, 1);
    const int detailLeft = left + role.width + 12;
    p.addMask(detail, detailLeft, roleTop + role.height - detail.height, tint * 0.75f);
    // JPEG's blocks ring round the bust's bright edges: a wider black margin keeps the
    // picture's rim black after compression.
    blackBorder(p, 14);
    return quantise(p);
}

const std::vector<std::string>& greetings() {
    // The strip holds about 56 letters at the size it is written in, so the list is short and
    // every name one word.
    static const std::vector<std::string> list = {"greets",    "nebulon",   "moirefolk", "sinewave",
                                                  "polyhedra", "fractalia", "bitplane"};
    return list;
}

RgbImage greetingsStrip() {
    const int W = 32, H = 2200;
    // The strip is only 32 pixels wide and scrolls up by 70 rows a second, so the names are
    // written one upright capital under another, like a shop sign, as big as the width takes:
    // 24-pixel bold capitals on a 28-row pitch (the wide M and W squeezed to the 30 inner
    // columns), two and a half letters a second, with two empty cells and a diamond between
    // names so each name stands apart.
    // The part lasts 30.7 s and the strip wraps after 31.4 s, so its first rows come round
    // again at the bottom of the frame in the part's last moments: they are left empty, and the
    // first name rises in from the bottom edge in the first second. The last name ends about
    // 2110 rows down, still on screen when the part's cross-fade begins.
    // Letters are a warm gold below full white: added onto the tunnel's glow they would
    // otherwise clip.
    const int pitch = 28, capHeight = 24, firstRow = 212;
    const Font& face = font(kFontBold);
    const Plane probe = face.render("H", 100, 0);
    const int size = int(std::lround(100.0 * capHeight / probe.height));
    Plane strip(W, H);
    auto mark = [&](float cy) {
        const float cx = (W - 1) / 2.0f;
        for (int y = int(cy) - 7; y <= int(cy) + 7; ++y)
            for (int x = 0; x < W; ++x) {
                const float d = std::fabs(x - cx) + std::fabs(y - cy);
                float& dst = strip.at(x, y);
                dst = std::max(dst, 1.0f - smoothstep(4.0f, 5.5f, d));
            }
    };
    int row = firstRow;  // top of the current letter cell
    const std::vector<std::string>& names = greetings();
    for (size_t n = 0; n < names.size(); ++n) {
        for (char ch : names[n]) {
            const std::string up(1, char(std::toupper(static_cast<unsigned char>(ch))));
            Plane letter = face.render(up, size, 0);
            if (letter.width > W - 2) letter = fitText(kFontBold, up, W - 2, capHeight + 6);
            // Capitals sit on the cell's baseline; the Q's tail may hang below it.
            const int x0 = (W - letter.width) / 2;
            const int y0 = row + (pitch - capHeight) / 2;
            for (int y = 0; y < letter.height; ++y)
                for (int x = 0; x < letter.width; ++x) {
                    const int sx = x0 + x, sy = y0 + y;
                    if (sx >= 1 && sx < W - 1 && sy >= 0 && sy < H) strip.at(sx, sy) = letter.at(x, y);
                }
            row += pitch;
        }
        // Two cells between names, the mark halfway between the inks on either side.
        if (n + 1 < names.size()) mark(float(row) + pitch - 0.5f);
        row += 2 * pitch;
    }
    Picture p(W, H);
    p.addMask(strip, 0, 0, Colour{0.80f, 0.62f, 0.28f});
    return quantise(p);
}

RgbImage endRelief() {
    // The wall of the last part shows texture columns 0-191 and rows 64-191 (its grid stops a
    // step short on the right and its first row of points makes no triangles), rows running
    // upwards on screen because v follows world y; the rest of the picture is never seen. So
    // the plate is laid out on exactly that window, centred on its middle (column 96, row 128):
    // a bevelled frame round its edge, fine rings rippling out from the centre over its face,
    // and the words in the middle (written upside down in the file to read upright on screen).
    // Everything outside the window, and the window's outermost texels, stays at height 0, so
    // the wrapping slope at the window's edges is flat.
    //
    // The filler moves the reflection lookup by 5 times the height's slope: slopes are kept to
    // about 25 levels a texel at most, so a lookup stays within half the map of the face's.
    const int S = 256, x0 = 0, x1 = 192, y0 = 64, y1 = 192;
    const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
    Plane words(S, S);
    const Plane the = fitText(kFontSerif, "the", 140, 46);
    const Plane end = fitText(kFontSerif, "end", 140, 46);
    auto place = [&](const Plane& m, int cxp, int cyp) {
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const int tx = cxp - m.width / 2 + x, ty = cyp - m.height / 2 + y;
                if (tx < 0 || ty < 0 || tx >= S || ty >= S) continue;
                words.at(tx, S - 1 - ty) = std::max(words.at(tx, S - 1 - ty), m.at(x, y));
            }
    };
    // Rows of the upright layout: file row S - 1 - r, so the upper line sits at the higher v.
    place(the, int(cx), S - 1 - int(cy) - 25);
    place(end, int(cx), S - 1 - int(cy) + 25);
    // Rounded shoulders: a softened copy shapes the relief, the sharp ink keeps it legible.
    Plane soft = words;
    blur(soft, 4);
    Picture p(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const size_t i = size_t(y) * S + x;
            if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
            // Distance in from the window's nearest edge.
            const float edge = float(std::min({x - x0, x1 - 1 - x, y - y0, y1 - 1 - y}));
            // The frame: rises from 0 two texels in, a rounded ridge 10 texels wide.
            const float f = std::clamp((edge - 2.0f) / 10.0f, 0.0f, 1.0f);
            const float frame = 0.55f * std::sin(kPiF * f);
            // The face: shallow rings round the centre, faded out under the frame.
            const float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            const float rings = 0.012f * (1.0f + std::sin(r * 2 * kPiF / 16.0f)) * smoothstep(12.0f, 18.0f, edge);
            const float h = std::clamp(0.8f * soft.v[i] + 0.2f * words.v[i], 0.0f, 1.0f);
            const float ink = 0.48f * h * h * (3 - 2 * h);
            const float height = std::clamp(0.15f * smoothstep(10.0f, 14.0f, edge) + frame + rings + ink, 0.0f, 1.0f);
            p.px[i] = Colour{height * 0.55f, height * 0.6f, height};
        }
    return quantise(p);
}

}  // namespace assets

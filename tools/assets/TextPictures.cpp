#include <algorithm>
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

}  // namespace

RgbImage titlePicture() {
    const int W = 512, H = 256;
    Picture p(W, H);
    // A dark gradient from night blue to violet, with a horizon of light behind the word.
    Scatter stars(0x7171E5u);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float t = float(y) / (H - 1);
            Colour c = mix(Colour{0.01f, 0.01f, 0.06f}, Colour{0.13f, 0.03f, 0.20f}, t * t);
            const float dy = (y - 132.0f) / 60.0f, dx = (x - 256.0f) / 300.0f;
            c = c + Colour{0.12f, 0.07f, 0.30f} * std::exp(-(dx * dx + dy * dy) * 2.0f);
            p.at(x, y) = c;
        }
    for (int i = 0; i < 160; ++i) {
        const int x = int(stars.range(0, W)), y = int(stars.range(0, H * 0.8f));
        const float b = stars.range(0.1f, 0.55f);
        p.at(x, y) = p.at(x, y) + Colour{b * 0.8f, b * 0.85f, b};
    }

    const Plane word = centred(fitText(kFontBold, "vellatrox", 440, 120, 2), W, H, -8, -10);
    // Depth: the word extruded down and to the right, darker with distance.
    const int depth = 16;
    for (int i = depth; i >= 1; --i) {
        const float k = 1.0f - float(i) / (depth + 1);
        Plane layer = centred(word, W, H, i / 2, i);
        for (size_t j = 0; j < layer.v.size(); ++j) {
            Colour& c = p.px[j];
            const float a = layer.v[j];
            c = mix(c, Colour{0.10f + 0.20f * k, 0.04f + 0.08f * k, 0.28f + 0.35f * k}, a);
        }
    }
    // The face: lit from the upper left by the slope of a softened copy of the word.
    const Plane bevel = blurred(word, 6);
    const Plane glow = blurred(word, 28);
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const float a = word.at(x, y);
            Colour& c = p.at(x, y);
            c = c + Colour{0.25f, 0.15f, 0.55f} * glow.at(x, y);
            if (a <= 0) continue;
            const float gx = bevel.at(x + 1, y) - bevel.at(x - 1, y),
                        gy = bevel.at(x, y + 1) - bevel.at(x, y - 1);
            const float light = std::clamp(0.55f - 2.2f * (gx + gy), 0.0f, 1.3f);
            const float t = float(y - 70) / 110.0f;
            Colour face = mix(Colour{0.95f, 0.97f, 1.0f}, Colour{0.45f, 0.55f, 1.0f},
                              std::clamp(t, 0.0f, 1.0f));
            face = face * (0.45f + 0.6f * light);
            c = mix(c, face, a);
        }
    return quantise(p);
}

namespace {

// The title part sets its nine letter sprites (3 units wide, 64 texels) at fixed centres that
// suit no font's widths, and both l's show the one picture part1/l.pcx. So each glyph is placed
// off the middle of its own picture, worked out here for the whole word at once, so that the ink
// gaps between neighbours come out equal at rest.
const char kTitleWord[] = "vellatrox";
const float kTitleX[9] = {-5.6f, -4.0f, -2.2f, -0.6f, 0.8f, 1.8f, 3.0f, 4.2f, 5.6f};
const float kTitleY[9] = {0.32f, 0.0f, -0.32f, 0.0f, 0.0f, 0.1f, -0.1f, 0.0f, 0.0f};
const float kTexelsPerUnit = 64.0f / 3.0f;
const int kTitleFontSize = 36;
// The sans l is a bare stem, far narrower than the 1.6 units between the two l's centres minus
// the gap the rest of the word needs: the monospace face's l, with its flag and tail, widened
// until it is thicker by its stem, fills that pitch. Its stem then matches the sans weight.
const float kTitleLWiden = 1.35f;
const char* const kFontMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

struct TitleGlyph {
    Plane ink;         // cropped to its ink, bottom row on the baseline
    int x0 = 0, y0 = 0;  // top-left corner in the 64 x 64 picture
};

Plane widened(const Plane& p, float k) {
    Plane out(int(std::lround(p.width * k)), p.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = p.sample((x + 0.5f) / k - 0.5f, float(y));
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

const TitleGlyph& titleGlyph(char letter) {
    static const std::vector<TitleGlyph> glyphs = [] {
        static const Font mono(kFontMonoBold);
        std::vector<TitleGlyph> g(9);
        for (int i = 0; i < 9; ++i) {
            const char c = kTitleWord[i];
            g[i].ink = c == 'l' ? widened(mono.render("l", kTitleFontSize, 0), kTitleLWiden)
                                : font(kFontBold).render(std::string(1, c), kTitleFontSize, 0);
        }
        // The gap is what the two l's leave between them, their offset being shared; every
        // other glyph moves so that its gap to the one before is the same.
        const float lWidth = float(g[2].ink.width);
        const float gap = (kTitleX[3] - kTitleX[2]) * kTexelsPerUnit - lWidth;
        std::vector<float> centre(9);  // ink centre, in texels along the word
        centre[0] = 0;
        for (int i = 1; i < 9; ++i)
            centre[i] = centre[i - 1] + g[i - 1].ink.width / 2.0f - opticalInset(kTitleWord[i - 1], true) +
                        gap + g[i].ink.width / 2.0f - opticalInset(kTitleWord[i], false);
        // The word as a whole sits in the middle of the screen.
        const float left = centre[0] - g[0].ink.width / 2.0f, right = centre[8] + g[8].ink.width / 2.0f;
        const float shift = -(left + right) / 2.0f;
        // x-height letters stand with their middle on the picture's middle; the heights the
        // part gives the letters are taken back out, the two l's meeting halfway.
        const int xHeight = font(kFontBold).render("x", kTitleFontSize, 0).height;
        const float baseline = 32.0f + xHeight / 2.0f;
        for (int i = 0; i < 9; ++i) {
            const float dx = centre[i] + shift - kTitleX[i] * kTexelsPerUnit;
            const float lift = kTitleWord[i] == 'l' ? (kTitleY[2] + kTitleY[3]) / 2.0f : kTitleY[i];
            g[i].x0 = int(std::lround(32.0f + dx - g[i].ink.width / 2.0f));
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

RgbImage glowLetter(char letter) {
    Picture p(64, 64);
    // At rest a texel is 1.6 pixels. On the way in a sprite is drawn up to twelve times its
    // size, nearest texel: the ink is softened by a pixel and the glows are wide, so the
    // enlarged blocks step gently. The glows stay narrower than the gaps so the word's letters
    // stand apart.
    const TitleGlyph& g = titleGlyph(letter);
    Plane placed(64, 64);
    for (int y = 0; y < g.ink.height; ++y)
        for (int x = 0; x < g.ink.width; ++x) {
            const int tx = g.x0 + x, ty = g.y0 + y;
            if (tx >= 0 && ty >= 0 && tx < 64 && ty < 64) placed.at(tx, ty) = g.ink.at(x, y);
        }
    const Plane mask = blurred(placed, 1);
    addGlowText(p, mask, Colour{0.65f, 0.75f, 1.4f}, Colour{0.60f, 0.32f, 1.3f}, 3, 8);
    blackBorder(p, 6);
    return quantise(p);
}

RgbImage presentsPicture() {
    Picture p(512, 64);
    const Plane mask = centred(fitText(kFontBold, "presents", 300, 34, 3), 512, 64);
    addGlowText(p, mask, Colour{0.55f, 0.60f, 1.30f}, Colour{0.60f, 0.25f, 1.20f}, 3, 12);
    blackBorder(p, 6);
    return quantise(p);
}

namespace {

// The credits lay a caption (118 x 44) over columns 197-314 and rows 70-113 of the person's
// picture. The role word is set at the same place in both, from the same ink: the caption
// announces it before the first portrait comes up, and the portrait keeps it once the
// caption's sweep has faded, so every name has its role under it.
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
    p.addMask(blurred(role, 2), left, roleTop, tint * 0.45f);
    p.addMask(role, left, roleTop, mix(tint, Colour{1, 1, 1}, 0.6f));
    const Plane detail = fitText(kFontBold, roles[index & 3][1], 140, 16, 1);
    const int detailLeft = left + role.width + 12;
    p.addMask(detail, detailLeft, roleTop + role.height - detail.height, tint * 0.75f);
    // JPEG's blocks ring round the bust's bright edges: a wider black margin keeps the
    // picture's rim black after compression.
    blackBorder(p, 14);
    return quantise(p);
}

const std::vector<std::string>& greetings() {
    static const std::vector<std::string> list = {
        "greetings to", "nebulon",       "quartz kittens", "the lumen guild", "moirefolk",
        "sinewave",     "polyhedra",     "cathode dreams", "nightowl crew",   "fractalia",
        "bitplane",     "astral bakery", "vectorhead",     "plasma monks",    "the cyan hours",
        "rastafont",    "gridlock",      "pixel pilgrims", "velvet circuit",  "halfbright",
        "and you"};
    return list;
}

RgbImage greetingsStrip() {
    const int W = 32, H = 2200;
    // Each greeting is set on its side (a quarter turn clockwise, read top to bottom), then the
    // lines are spread evenly down the strip, which wraps round when it scrolls.
    std::vector<Plane> lines;
    int total = 0;
    for (const std::string& g : greetings()) {
        lines.push_back(font(kFontCondensed).render(g, 15, 0));
        total += lines.back().width;
    }
    const float gap = float(H - total) / float(lines.size());
    Plane strip(W, H);
    float row = gap / 2;
    for (const Plane& line : lines) {
        const int x0 = (W - line.height) / 2, y0 = int(row);
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x) {
                const int sx = x0 + (line.height - 1 - y), sy = y0 + x;
                if (sy >= 0 && sy < H) strip.at(sx, sy) = line.at(x, y);
            }
        row += line.width + gap;
        // A small round mark halfway through the gap keeps neighbouring names apart.
        const float cy = row - gap / 2, cx = (W - 1) / 2.0f;
        for (int y = int(cy) - 4; y <= int(cy) + 4; ++y)
            for (int x = 0; x < W; ++x) {
                const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                float& dst = strip.at(x, (y + H) % H);  // the last mark straddles the wrap
                dst = std::max(dst, 1.0f - smoothstep(1.5f, 3.0f, d));
            }
    }
    Picture p(W, H);
    p.addMask(strip, 0, 0, Colour{1, 1, 1});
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

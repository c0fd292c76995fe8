#include <algorithm>
#include <cmath>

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

RgbImage glowLetter(char letter) {
    Picture p(64, 64);
    // At rest a letter's sprite is about 100 pixels wide while neighbours stand 34 to 61 pixels
    // apart: the glyph keeps to the middle third of its picture so the word stays readable. On
    // the way in a sprite is drawn up to twelve times its size, nearest texel: the ink is
    // softened by a pixel and the glows are wide, so the enlarged blocks step gently.
    const Plane mask = blurred(centred(fitText(kFontBold, std::string(1, letter), 21, 26), 64, 64), 1);
    addGlowText(p, mask, Colour{0.65f, 0.75f, 1.4f}, Colour{0.60f, 0.32f, 1.3f}, 4, 10);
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

RgbImage captionPicture(const std::string& word) {
    Picture p(118, 44);
    const Plane mask = centred(fitText(kFontBold, word, 104, 30, 1), 118, 44);
    p.addMask(mask, 0, 0, Colour{1, 1, 1});
    return quantise(p);
}

RgbImage creditPicture(const std::string& name, int index) {
    const int W = 512, H = 128;
    Picture p(W, H);
    static const Colour tints[4] = {
        {0.55f, 0.30f, 1.0f}, {0.25f, 0.55f, 1.0f}, {0.95f, 0.35f, 0.80f}, {0.30f, 0.90f, 0.85f}};
    const Colour tint = tints[index & 3];

    // A soft disc of the person's colour behind the head, then the bust over it.
    const float cx = 86, cy = 62;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 180; ++x) {
            const float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 58.0f;
            p.at(x, y) = tint * (0.22f * std::exp(-r * r * 1.8f) +
                                 0.35f * std::exp(-std::pow((r - 0.74f) * 22.0f, 2.0f)));
        }
    const int size = 128;
    const Picture figure = portraitBust(index, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Colour c = figure.at(x, y);
            if (c.r + c.g + c.b > 0) p.at(22 + x, y) = c;
        }
    // The show lays its caption word over rows 70-113, columns 197-314 of this picture, so the
    // name keeps to the top rows.
    const Plane text = fitText(kFontBold, name, 290, 46, 2);
    Plane placed(W, H);
    const int tx = 190 + (300 - text.width) / 2, ty = 12 + (46 - text.height) / 2;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) placed.at(tx + x, ty + y) = text.at(x, y);
    addGlowText(p, placed, tint * 0.6f, tint * 0.35f, 3, 12);
    // JPEG's blocks ring round the bust's bright edges: a wider black margin keeps the
    // picture's rim black after compression.
    blackBorder(p, 10);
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
    // upwards on screen because v follows world y. It swings about the vertical through
    // column 128. So columns 64-191 make a plate centred on that axis, with the words in its
    // middle (written upside down in the file to read upright on screen), and columns 0-61
    // are hidden.
    //
    // Hiding: the filler reads the reflection at the row the surface's normal gives (128 for
    // this wall at any swing) plus 5 times the height's slope, wrapping at 256. Heights that
    // climb or fall by exactly 52 every two rows give a slope of 26 on every row (the even and
    // the odd rows each zigzag on their own), which moves the lookup 130 rows on, to the
    // map's dark rim; the slope across columns is 0.
    const int S = 256;
    Plane words(S, S);
    const Plane the = fitText(kFontSerif, "the", 116, 50);
    const Plane end = fitText(kFontSerif, "end", 116, 50);
    auto place = [&](const Plane& m, int cxp, int cyp) {
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const int tx = cxp - m.width / 2 + x, ty = cyp - m.height / 2 + y;
                words.at(tx, S - 1 - ty) = std::max(words.at(tx, S - 1 - ty), m.at(x, y));
            }
    };
    place(the, 128, 100);
    place(end, 128, 156);
    // Rounded shoulders: a softened copy shapes the relief, the sharp ink keeps it legible.
    Plane soft = words;
    blur(soft, 4);
    Picture p(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const size_t i = size_t(y) * S + x;
            float height;
            if (x < 62) {
                const int step = (y >> 1) & 7;
                height = float(52 * (step <= 4 ? step : 8 - step)) / 255.0f;
            } else {
                const float h = std::clamp(0.55f * soft.v[i] + 0.45f * words.v[i], 0.0f, 1.0f);
                height = h * h * (3 - 2 * h);
            }
            p.px[i] = Colour{height * 0.55f, height * 0.6f, height};
        }
    return quantise(p);
}

}  // namespace assets

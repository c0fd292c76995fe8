/*
 * Handles the floating-point stage of a picture and its exit to bytes. A one-channel plane can be
 * sampled between pixels, blurred in place, or added in colour onto a picture, clipped at the
 * borders. Sums stay unbounded until quantise clips them, so glows have to be added before that
 * step.
 */
#include "assets/Picture.h"

#include <algorithm>
#include <cmath>

namespace assets {

float Plane::sample(float x, float y) const {
    // Pixel centres lie at half coordinates, so after the shift a whole number means one pixel:
    // sample(1.5, 0.5) returns pixel (1, 0) alone, while x = 1 averages pixels 0 and 1.
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto tap = [&](int xi, int yi) {
        xi = std::clamp(xi, 0, width - 1);
        yi = std::clamp(yi, 0, height - 1);
        return at(xi, yi);
    };
    const float top = tap(x0, y0) * (1 - fx) + tap(x0 + 1, y0) * fx;
    const float bottom = tap(x0, y0 + 1) * (1 - fx) + tap(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

void Picture::addMask(const Plane& mask, int x0, int y0, Colour colour) {
    for (int y = 0; y < mask.height; ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < mask.width; ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= width) continue;
            at(tx, ty) = at(tx, ty) + colour * mask.at(x, y);
        }
    }
}

RgbImage quantise(const Picture& picture) {
    RgbImage out;
    out.width = picture.width;
    out.height = picture.height;
    out.rgb.resize(size_t(picture.width) * picture.height * 3);
    // Clamping comes first because the byte cast would wrap: 1.2 would become 306, then 50.
    auto toByte = [](float c) { return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < picture.px.size(); ++i) {
        out.rgb[i * 3 + 0] = toByte(picture.px[i].r);
        out.rgb[i * 3 + 1] = toByte(picture.px[i].g);
        out.rgb[i * 3 + 2] = toByte(picture.px[i].b);
    }
    return out;
}

// One running-sum box pass over a line of n samples spaced by stride.
static void boxLine(float* line, int n, int stride, int radius, bool wrap, std::vector<float>& tmp) {
    tmp.resize(n);
    // The window still needs old values after their places are overwritten, so it reads from this
    // copy.
    for (int i = 0; i < n; ++i) tmp[i] = line[size_t(i) * stride];
    auto get = [&](int i) {
        if (wrap) return tmp[((i % n) + n) % n];
        return tmp[std::clamp(i, 0, n - 1)];
    };
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += get(i);
    const float scale = 1.0f / float(2 * radius + 1);
    for (int i = 0; i < n; ++i) {
        line[size_t(i) * stride] = sum * scale;
        // Slides the window by one sample: with radius 1, going from i = 4 to 5 adds sample 6 and
        // drops sample 3, so the cost per sample does not grow with the radius.
        sum += get(i + radius + 1) - get(i - radius);
    }
}

void blur(Plane& plane, int radius, bool wrap) {
    if (radius <= 0 || plane.v.empty()) return;
    // Three box passes approximate a Gaussian of about this radius.
    const int box = std::max(1, radius / 2);
    std::vector<float> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < plane.height; ++y) boxLine(&plane.at(0, y), plane.width, 1, box, wrap, tmp);
        for (int x = 0; x < plane.width; ++x)
            boxLine(&plane.at(x, 0), plane.height, plane.width, box, wrap, tmp);
    }
}

float smoothstep(float edge0, float edge1, float x) {
    // The edges must differ, or this divides by zero; edge0 above edge1 gives a falling ramp.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float radialFalloff(float distance, float radius) {
    const float t = std::clamp(1.0f - distance / radius, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace assets

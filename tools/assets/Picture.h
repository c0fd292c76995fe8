#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pictures are composed in floating point (0 = black, 1 = full channel; values above 1 are
// allowed while composing and clip when the picture is turned into bytes), so that glows can
// be stacked freely and only the final quantisation decides where white saturates.
namespace assets {

struct Colour {
    float r = 0, g = 0, b = 0;
};

inline Colour operator*(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour mix(Colour a, Colour b, float t) { return a * (1.0f - t) + b * t; }

// One channel of floats: coverage masks, heights, glow fields.
struct Plane {
    int width = 0, height = 0;
    std::vector<float> v;

    Plane() = default;
    Plane(int w, int h) : width(w), height(h), v(size_t(w) * h, 0.0f) {}
    float& at(int x, int y) { return v[size_t(y) * width + x]; }
    float at(int x, int y) const { return v[size_t(y) * width + x]; }
    // Bilinear sample with clamped edges, at pixel-centre coordinates.
    float sample(float x, float y) const;
};

// Three channels of floats, the working form of every picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<Colour> px;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), px(size_t(w) * h) {}
    Colour& at(int x, int y) { return px[size_t(y) * width + x]; }
    const Colour& at(int x, int y) const { return px[size_t(y) * width + x]; }

    // Adds colour * mask (mask placed with its top-left corner at x0, y0; parts outside clip).
    void addMask(const Plane& mask, int x0, int y0, Colour colour);
};

// The byte form written to files: R, G, B per pixel, row by row.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Clips every channel to 0..1 and rounds it to a byte.
RgbImage quantise(const Picture& picture);

// Gaussian-like blur (three box passes each way); radius in pixels. wrap: the plane tiles.
void blur(Plane& plane, int radius, bool wrap = false);

// A soft radial falloff: 1 at the centre, 0 at radius and beyond, smooth in between.
float radialFalloff(float distance, float radius);

// Smoothstep from edge0 to edge1.
float smoothstep(float edge0, float edge1, float x);

// A picture with its path in the data tree (for the writers and the contact sheet).
struct NamedPicture {
    std::string path;
    RgbImage image;
};

}  // namespace assets

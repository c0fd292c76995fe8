#include "assets/Icon.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <png.h>

namespace assets {

namespace {

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// How close (u, v) lies to a line of the grid that the horizon at v0 makes: the grid lies on a
// floor seen in perspective, its lines a fixed step apart on the floor, rippled in height.
float gridGlow(float u, float v, float pixel) {
    const float horizon = 0.05f;
    if (v <= horizon) return 0.0f;
    float depth = 0.35f / (v - horizon);  // floor distance of this row
    float across = u * depth;             // floor x
    float ripple = 0.18f * std::sin(depth * 5.0f - std::sqrt(across * across + depth * depth) * 3.0f);
    float along = depth + ripple;
    float fx = std::fabs(across * 2.5f - std::round(across * 2.5f));
    float fz = std::fabs(along * 2.5f - std::round(along * 2.5f));
    // Line width in floor units grows with distance so far lines stay a pixel wide, and fade.
    float width = pixel * depth * 2.5f / 0.35f * (v - horizon + 0.35f) * 0.9f;
    float line = std::max(clamp01(1.0f - fx / width), clamp01(1.0f - fz / width));
    float fade = clamp01((v - horizon) * 3.0f);
    return line * fade * fade;
}

}  // namespace

void writeIcon(const std::string& path, int size) {
    std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
    const float pixel = 2.0f / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) * pixel - 1.0f, v = (y + 0.5f) * pixel - 1.0f;
            float r = std::sqrt(u * u + v * v);
            // Night sky from deep violet at the top to blue at the horizon.
            float sky = clamp01((v + 1.0f) / 1.05f);
            float red = 0.10f + 0.10f * sky, green = 0.02f + 0.10f * sky, blue = 0.22f + 0.30f * sky;
            if (v > 0.05f) {
                red = 0.04f;
                green = 0.03f;
                blue = 0.12f;
            }
            // The wire grid, cyan and purple like the credits' water.
            float g = gridGlow(u, v, pixel);
            red += g * 0.55f;
            green += g * 0.75f;
            blue += g * 1.00f;
            // The flare on the horizon: a hot core, a soft halo and a horizontal streak.
            float fu = u, fv = v - 0.02f;
            float d = std::sqrt(fu * fu + fv * fv);
            float flare = 0.9f * std::exp(-d * d * 60.0f) + 0.35f * std::exp(-d * 6.0f) +
                          0.45f * std::exp(-fv * fv * 900.0f) * std::exp(-std::fabs(fu) * 2.5f);
            red += flare * 1.0f;
            green += flare * 0.80f;
            blue += flare * 0.95f;
            // A thin bright rim, then the badge's edge, antialiased over one pixel.
            float rim = clamp01(1.0f - std::fabs(r - 0.90f) / (pixel * 1.5f));
            red += rim * 0.55f;
            green += rim * 0.35f;
            blue += rim * 0.85f;
            float alpha = clamp01((0.94f - r) / pixel + 0.5f);
            unsigned char* out = &rgba[(size_t(y) * size + x) * 4];
            out[0] = (unsigned char)std::lround(clamp01(red) * 255.0f);
            out[1] = (unsigned char)std::lround(clamp01(green) * 255.0f);
            out[2] = (unsigned char)std::lround(clamp01(blue) * 255.0f);
            out[3] = (unsigned char)std::lround(alpha * 255.0f);
        }
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error(path + ": cannot write file: " + std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error(path + ": cannot write the PNG");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, &rgba[size_t(y) * size * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0)
        throw std::runtime_error(path + ": cannot write file: " + std::strerror(errno));
}

}  // namespace assets

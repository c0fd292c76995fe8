/*
 * Turns the pictures and objects of a data tree into labelled RGB tiles and lays them out on one
 * PNG sheet. Pictures come first, with labelFor adding a note on orientation where one applies and
 * foldTall breaking up the tall ones; renderMesh then draws each object with a small
 * depth-buffered rasteriser. Each tile is packed into 32-bit words and added in that order, and
 * the sheet is written after the last one.
 */
#include "assets/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "common/ContactSheet.h"
#include "common/FontFace.h"

namespace assets {

namespace {

struct Tile {
    std::string label;
    RgbImage image;
};

// Views of a mesh from three sides (side, front, three-quarter above), flat shaded.
RgbImage renderMesh(const Mesh& mesh, int size) {
    const int W = size * 3, H = size;
    RgbImage out{W, H, std::vector<uint8_t>(size_t(W) * H * 3, 0)};
    std::vector<float> depth(size_t(W) * H, std::numeric_limits<float>::max());
    const Vec3 e = mesh.extent();
    // The largest extent takes 0.85 of a tile, 221 pixels at size 260. The mesh is not recentred:
    // its origin lands mid-tile, so an object hanging below its origin is drawn low.
    const float scale = 0.85f * size / std::max({e.x, e.y, e.z});
    const float views[3][2] = {{1.5708f, 0.0f}, {0.0f, 0.0f}, {0.75f, 0.5f}};  // yaw, pitch
    const Vec3 light{-0.4f, 0.6f, -0.7f};
    for (int view = 0; view < 3; ++view) {
        const float cy = std::cos(views[view][0]), sy = std::sin(views[view][0]);
        const float cp = std::cos(views[view][1]), sp = std::sin(views[view][1]);
        // Yaw about y, then pitch about x. Smaller z is nearer the viewer, so a positive pitch
        // lifts far points up the screen, as seen from above.
        auto toView = [&](Vec3 p) {
            const Vec3 a{p.x * cy - p.z * sy, p.y, p.x * sy + p.z * cy};
            return Vec3{a.x, a.y * cp + a.z * sp, -a.y * sp + a.z * cp};
        };
        for (const Triangle& t : mesh.triangles) {
            Vec3 v[3] = {toView(mesh.points[t.a]), toView(mesh.points[t.b]), toView(mesh.points[t.c])};
            Vec3 n = cross(v[1] - v[0], v[2] - v[1]);
            const float len = length(n);
            if (len <= 0) continue;
            n = n * (1.0f / len);
            // The normal is taken after the turn, so the light stays fixed to the viewer. Faces
            // turned away keep 0.15 of their colour: a red of 190 drops to 28.
            const float lit = 0.15f + 0.85f * std::max(0.0f, dot(n, light) / length(light));
            const Surface& s = mesh.surfaces[t.surface];
            const uint8_t col[3] = {uint8_t(s.red * lit), uint8_t(s.green * lit), uint8_t(s.blue * lit)};
            float sx[3], sy2[3];
            for (int k = 0; k < 3; ++k) {
                sx[k] = view * size + size / 2 + v[k].x * scale;
                sy2[k] = size / 2 - v[k].y * scale;
            }
            // Clamped to this view's own tile, so a triangle reaching past its edge cannot spill
            // into the neighbouring view.
            const int x0 = std::max(view * size, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
            const int x1 = std::min(view * size + size - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
            const int y0 = std::max(0, int(std::floor(std::min({sy2[0], sy2[1], sy2[2]}))));
            const int y1 = std::min(H - 1, int(std::ceil(std::max({sy2[0], sy2[1], sy2[2]}))));
            // Signed, and the weights below divide by it, so they come out positive inside the
            // triangle for either winding and inward faces are drawn too. Zero means the triangle
            // is edge-on in this view.
            const float area = (sx[1] - sx[0]) * (sy2[2] - sy2[0]) - (sx[2] - sx[0]) * (sy2[1] - sy2[0]);
            if (area == 0) continue;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    const float w1 = ((px - sx[0]) * (sy2[2] - sy2[0]) - (sx[2] - sx[0]) * (py - sy2[0])) /
                                     area;
                    const float w2 = ((sx[1] - sx[0]) * (py - sy2[0]) - (px - sx[0]) * (sy2[1] - sy2[0])) /
                                     area;
                    const float w0 = 1 - w1 - w2;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const float z = w0 * v[0].z + w1 * v[1].z + w2 * v[2].z;
                    float& d = depth[size_t(y) * W + x];
                    if (z >= d) continue;
                    d = z;
                    std::copy(col, col + 3, &out.rgb[(size_t(y) * W + x) * 3]);
                }
        }
    }
    return out;
}

// The greetings strip is 2200 rows tall: shown as four columns side by side.
RgbImage foldTall(const RgbImage& image, int maxHeight) {
    if (image.height <= maxHeight) return image;
    // Rounded up: 2200 rows at 560 give 4 columns, the last holding 520 rows. The fill of 40
    // matches the sheet's 0x282828 background, so gaps and the unused rows blend in.
    const int columns = (image.height + maxHeight - 1) / maxHeight, gap = 8;
    RgbImage out{columns * (image.width + gap), maxHeight, {}};
    out.rgb.assign(size_t(out.width) * out.height * 3, 40);
    for (int y = 0; y < image.height; ++y) {
        const int column = y / maxHeight, row = y % maxHeight;
        std::copy_n(&image.rgb[size_t(y) * image.width * 3], image.width * 3,
                    &out.rgb[(size_t(row) * out.width + column * (image.width + gap)) * 3]);
    }
    return out;
}

// Pictures the show reads with rows running up the screen look upside down here.
std::string labelFor(const std::string& path) {
    if (path == "part7/end.pcx") return path + "  (rows run up the wall: upside down here)";
    // Matches anywhere in the path, folder included, and is case-sensitive.
    if (path.find("env") != std::string::npos || path.find("fong") != std::string::npos)
        return path + "  (by normal: up is down here)";
    return path;
}

}  // namespace

void writeContactSheet(const DataTree& tree, const std::string& pngPath) {
    std::vector<Tile> tiles;
    for (const NamedPicture& p : tree.pictures) tiles.push_back({labelFor(p.path), foldTall(p.image, 560)});
    for (const NamedMesh& m : tree.meshes)
        tiles.push_back({m.path + "  (" + std::to_string(m.mesh.triangles.size()) + " triangles)",
                         renderMesh(m.mesh, 260)});

    // Rows of 1600 pixels; a cell is as wide as its picture or its label, whichever is wider.
    ContactSheet::Style style;
    style.width = 1600;
    style.gap = 12;
    style.captionHeight = 16;
    style.captionPixels = 11;
    style.widenForCaption = true;
    style.background = 0x282828;
    style.ink = 0xEBEBEB;
    const FontFace labelFont(FontFace::kSansCondensedBold);
    ContactSheet sheet(pngPath, labelFont, style);
    std::vector<uint32_t> words;
    for (const Tile& t : tiles) {
        const RgbImage& img = t.image;
        words.resize(size_t(img.width) * img.height);
        // Packed as 0xRRGGBB, so 190, 170, 220 becomes 0xBEAADC.
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = uint32_t(img.rgb[3 * i]) << 16 | uint32_t(img.rgb[3 * i + 1]) << 8 |
                       img.rgb[3 * i + 2];
        sheet.add(words.data(), img.width, img.height, img.width, t.label);
    }
    sheet.write();
}

}  // namespace assets

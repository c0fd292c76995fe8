#pragma once
#include <cstdint>

class PolygonTexture;

// The engine's material, shared by every polygon that uses it. textureMask has one bit per
// filled slot and chooses how the mesh renderer draws (0 flat, 1 image map, 2 environment map,
// 3 bump gradient plus environment); blendFlags travel to the fillers (0x04 blended, with 0x08
// additive or 0x20 transparent; 0x40 marks a transparency map).
class PolygonSurface {
public:
    enum Slot { kImageMap = 0, kEnvironmentMap = 1, kBumpMap = 2, kTransparencyMap = 3 };
    enum Mask : uint32_t { kImageBit = 1, kEnvironmentBit = 2, kBumpBit = 4, kTransparencyBit = 8 };

    PolygonSurface() = default;
    // Deletes the image, environment and bump maps with their trace lines. The transparency
    // map is not deleted: no draw slot uses it, and the teardown lines list only these three.
    ~PolygonSurface();

    PolygonSurface(const PolygonSurface&) = delete;
    PolygonSurface& operator=(const PolygonSurface&) = delete;

    // Stores the map and sets the slot's bit in textureMask.
    void setMap(Slot slot, PolygonTexture* map);
    PolygonTexture* map(Slot slot) const { return maps_[slot]; }
    // Keeps values in [0, 1]; anything else becomes 0.
    void setTransparency(double value) { transparency = (value >= 0.0 && value <= 1.0) ? value : 0.0; }

    uint32_t blendFlags = 0;
    uint32_t colour = 0;  // 0x00RRGGBB
    double transparency = 0.0;
    uint32_t textureMask = 0;

private:
    PolygonTexture* maps_[4] = {};
};

#pragma once
#include <cstdint>

// A polygon's blendFlags: bit 0x4 says it is blended, and then the bits under 0x78 name how.
// Without 0x4 the polygon is opaque whatever the other bits hold.
constexpr int32_t kBlendedBit = 0x04;
constexpr int32_t kBlendKindMask = 0x78;
constexpr int32_t kBlendAdditive = 0x08;
constexpr int32_t kBlendTransparent = 0x20;
// Set beside kBlendedBit by a surface blended through a transparency map (no filler reads it;
// such a surface has no draw slot).
constexpr int32_t kBlendTransparencyMap = 0x40;

enum class BlendKind { Opaque, Additive, Transparent, Unknown };

inline BlendKind blendKind(int32_t flags) {
    if ((flags & kBlendedBit) == 0) return BlendKind::Opaque;
    switch (flags & kBlendKindMask) {
        case kBlendAdditive: return BlendKind::Additive;
        case kBlendTransparent: return BlendKind::Transparent;
        default: return BlendKind::Unknown;
    }
}

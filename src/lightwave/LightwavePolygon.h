#pragma once
#include <cstdint>
#include <vector>

#include "lightwave/ChunkValue.h"

// One record of a POLS chunk: a corner count, that many 0-based point indices and the 1-based
// surface number. A record occupies 2 + 2 * vertexCount + 2 bytes.
class LightwavePolygon : public ChunkValue {
public:
    // False when the record runs past the bytes given; nothing is kept then.
    bool parse(ByteReader bytes) override;

    uint16_t vertexCount() const { return uint16_t(indices_.size()); }
    uint16_t vertexIndex(int i) const { return indices_[size_t(i)]; }
    // As stored; negative (detail) numbers are not given a meaning.
    uint16_t surfaceNumber() const { return surface_; }

    static size_t recordSize(uint16_t vertexCount) { return 4 + 2 * size_t(vertexCount); }

private:
    std::vector<uint16_t> indices_;
    uint16_t surface_ = 0;
};

/*
 * Decodes one polygon record, checking the length its corner count implies before it stores
 * anything.
 */
#include "lightwave/LightwavePolygon.h"

bool LightwavePolygon::parse(ByteReader bytes) {
    uint16_t count;
    if (!bytes.readWord16(count) || bytes.remaining() < recordSize(count) - 2) return false;
    indices_.resize(count);
    for (uint16_t& index : indices_) bytes.readWord16(index);
    bytes.readWord16(surface_);
    return true;
}

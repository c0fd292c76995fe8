/*
 * Each parser checks that its bytes suffice before storing anything, so a failed parse keeps the
 * old value.
 */
#include "lightwave/ChunkValue.h"

bool NameValue::parse(ByteReader bytes) {
    long length = bytes.stringLength();
    if (length < 0) return false;
    text_.assign(reinterpret_cast<const char*>(bytes.here()), size_t(length));
    return true;
}

bool RgbValue::parse(ByteReader bytes) {
    if (bytes.remaining() < 3) return false;
    const uint8_t* p = bytes.here();
    rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return true;
}

bool VectorValue::parse(ByteReader bytes) {
    // Locals take the floats first: if only x and y are there, vector stays untouched.
    float x, y, z;
    if (!bytes.readFloat(x) || !bytes.readFloat(y) || !bytes.readFloat(z)) return false;
    vector = Vector(x, y, z);
    return true;
}

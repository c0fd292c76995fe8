/*
 * Keeps the texture mask in step with the filled slots and frees the first three maps when the
 * surface goes.
 */
#include "lightwave/PolygonSurface.h"

#include <cstdio>

#include "lightwave/PolygonTexture.h"

PolygonSurface::~PolygonSurface() {
    std::printf("about to delete a polygon surface \n");
    for (int slot = kImageMap; slot <= kBumpMap; ++slot) delete maps_[slot];
    std::printf("done deleting a polygon surface \n");
}

void PolygonSurface::setMap(Slot slot, PolygonTexture* map) {
    maps_[slot] = map;
    textureMask |= 1u << slot;
}

/*
 * Fills in a triangle step by step: addVertex raises vertexCount, and both the face normal and
 * setCoords check that count, so corners must be added first.
 */
#include "lightwave/SurfacePolygon.h"

#include <cstdio>

#include "lightwave/PolygonSurface.h"

int32_t BasicPolygon::addVertex(Vertex* v) {
    if (vertexCount >= 3) return -1;
    vertices[vertexCount++] = v;
    return 0;
}

void BasicPolygon::computeFaceNormal() {
    if (vertexCount < 3 || !vertices[0] || !vertices[1] || !vertices[2]) {
        faceNormal = Vector(0.0, 0.0, 0.0);
        return;
    }
    // Corners (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0) and (-1,1,0), hence normal (0,0,1);
    // swapping two corners flips it.
    Vector e1 = vertices[1]->position - vertices[0]->position;
    Vector e2 = vertices[2]->position - vertices[1]->position;
    faceNormal = unitOrZero(cross(e1, e2));
}

SurfacePolygon::~SurfacePolygon() {
    std::printf("del surfpoly {\n");
    // Polygons sharing the surface keep its old address, but without the flag their destructors
    // never follow it.
    if (deletesSurface_) delete surface_;
    surface_ = nullptr;
    std::printf("about to try imageCoords \n");
    std::printf("about to try envCoords \n");
    std::printf("about to try bumpCoords \n");
    std::printf("about to try transpCoords \n");
    std::printf("about to try pInfo \n");
    std::printf("} del surfpoly \n");
}

void SurfacePolygon::setCoords(int32_t set, int32_t i, float u, float v) {
    if (i < 0 || i >= vertexCount) {
        std::printf("GAAAAH! trying to set UV coords in a SurfacePolygon for a nonexisting vertex \n");
        return;
    }
    // Indexed by CoordSet, so this order must match the enum.
    TexCoord* sets[4] = {imageCoords, envCoords, bumpCoords, transpCoords};
    if (set < 0 || set > 3) return;
    sets[set][i] = TexCoord{u, v};
}

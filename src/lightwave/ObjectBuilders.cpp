#include "lightwave/ObjectBuilders.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/MathConstants.h"
#include "core/TextureTile.h"
#include "image/ImageFactory.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/SurfaceTranslation.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/BumpGradientMap.h"
#include "core/Bitmap.h"

namespace {

// A texture-tile picture loaded from file, black where the file gives nothing.
Bitmap* loadHeightImage(const char* file) {
    auto* picture = new Bitmap(kTextureSize, kTextureSize);
    std::memset(picture->pixels, 0, kTextureSize * kTextureSize * sizeof(uint32_t));
    VOR_ImageFactory factory;
    factory.loadInto(picture, file, kTextureSize, kTextureSize, true);
    return picture;
}

PolygonTexture* environmentMap(const char* file) {
    auto* map = new PolygonTexture;
    map->loadImage(file, kTextureSize, kTextureSize);
    return map;
}

void placeAtOrigin(meshSurfaceObject* mesh) {
    mesh->scale.setValue(Vector(1.0, 1.0, 1.0));
    mesh->position.setValue(Vector(0.0, 0.0, 0.0));
    mesh->rotation.setValue(Vector(0.0, 0.0, 0.0));
}

// The grid's planar map spans its full size: u follows x, v follows y (wall) or z (ground).
PolygonTexture* gridMap(const GridParameters& g) {
    auto* map = new PolygonTexture;
    map->kind = 1;
    if (g.orientation == 2) {
        map->axis = 2;
        map->size = Vector(g.size.x, g.size.y, 0.0);
    } else if (g.orientation == 1) {
        map->axis = 1;
        map->size = Vector(g.size.x, 0.0, g.size.z);
    }
    return map;
}

// Points row by row, so point (row i, column j) has index i * columns + j. Coordinates are
// single precision, advanced by adding the step: the last row and column stop one step short
// of +size / 2.
void addGridPoints(meshSurfaceObject* mesh, const GridParameters& g, int32_t& rows, int32_t& columns) {
    rows = columns = 0;
    if (g.orientation != 1 && g.orientation != 2) return;
    const bool wall = g.orientation == 2;
    columns = int32_t(g.resolution.x);
    rows = int32_t(wall ? g.resolution.y : g.resolution.z);
    const double rowSize = wall ? g.size.y : g.size.z;
    const float rowHalf = float(rowSize / 2),
                rowStep = float(rowSize / (wall ? g.resolution.y : g.resolution.z));
    const float columnHalf = float(g.size.x / 2), columnStep = float(g.size.x / g.resolution.x);

    float r = -rowHalf;
    for (int32_t i = 0; i < rows; ++i, r += rowStep) {
        float x = -columnHalf;
        for (int32_t j = 0; j < columns; ++j, x += columnStep) {
            double h = g.heightFunction->heightAt(x, r);
            if (wall) mesh->addVertex(x, r, h);
            else mesh->addVertex(x, h, r);
        }
    }
}

// Two triangles per cell between rows i - 1 and i, for rows from 2: the first row of points
// belongs to no triangle. The textured grid winds its two triangles in opposite directions,
// the bump grid both the same way.
void addGridTriangles(meshSurfaceObject* mesh, PolygonSurface* surface, int32_t rows, int32_t m,
                      bool sameWinding) {
    const PolygonTexture* map = surface->map(PolygonSurface::kImageMap);
    auto triangle = [&](int32_t a, int32_t b, int32_t c) {
        auto* p = new SurfacePolygon;
        for (int32_t n : {a, b, c}) p->addVertex(mesh->point(n));
        p->setSurface(surface);
        for (int k = 0; k < 3; ++k) {
            const Vector& v = p->vertex(k)->position;
            float u, w;
            textureCoordinates(map, float(v.x), float(v.y), float(v.z), u, w);
            p->setCoords(SurfacePolygon::kImageCoords, k, u, w);
        }
        if (mesh->addPolygon(p) < 0) delete p;
    };
    for (int32_t i = 2; i < rows; ++i) {
        for (int32_t j = 0; j + 1 < m; ++j) {
            const int32_t above = (i - 1) * m + j, here = i * m + j;
            if (here + 1 >= mesh->pointCount()) return;  // the point cloud ran out
            triangle(above, here, above + 1);
            if (sameWinding) triangle(above + 1, here, here + 1);
            else triangle(above + 1, here + 1, here);
        }
    }
}

void finishGrid(meshSurfaceObject* mesh) {
    std::printf("generated object with: \n");
    std::printf("%i vertices \n", mesh->pointCount());
    std::printf("%i polygons \n", mesh->polygonCount());
    placeAtOrigin(mesh);
    mesh->computeVertexNormals();
}

}  // namespace

meshSurfaceObject* loadEnvironmentMappedObject(const char* objectFile, const char* environmentImage) {
    LwoLoader loader;
    loader.load(objectFile);
    meshSurfaceObject* mesh = loader.createMesh();

    auto* surface = new PolygonSurface;
    surface->setMap(PolygonSurface::kEnvironmentMap, environmentMap(environmentImage));
    mesh->setSurfaceOfAll(surface);
    mesh->computeVertexNormals();
    return mesh;
}

meshSurfaceObject* loadBumpEnvironmentObject(const char* objectFile, const char* heightImage,
                                             const char* environmentImage) {
    Bitmap* heights = loadHeightImage(heightImage);
    LwoLoader loader;
    loader.load(objectFile);
    meshSurfaceObject* mesh = loader.createMesh();

    auto* surface = new PolygonSurface;
    auto* gradient = new PolygonTexture;
    gradient->setImage(makeBumpGradientMap(heights));
    surface->setMap(PolygonSurface::kImageMap, gradient);
    surface->setMap(PolygonSurface::kEnvironmentMap, environmentMap(environmentImage));
    mesh->computeVertexNormals();
    mesh->setSurfaceOfAll(surface);

    // The gradient map is wrapped around the object by each corner's direction from the
    // origin: u by elevation, v by the angle around z.
    for (int32_t i = 0; i < mesh->polygonCount(); ++i) {
        SurfacePolygon* p = mesh->polygon(i);
        for (int k = 0; k < 3; ++k) {
            const Vector& v = p->vertex(k)->position;
            // Single-precision corners, angles in double: a corner on an axis lands exactly on
            // its texel (63.75, 127.5).
            const double x = float(v.x), y = float(v.y), z = float(v.z);
            float u = float(std::atan2(z, std::sqrt(x * x + y * y)) * 255.0 / kPi);
            float w = float(std::atan2(x, y) * 255.0 / (2.0 * kPi));
            p->setCoords(SurfacePolygon::kImageCoords, k, u, w);
        }
    }
    delete heights;
    return mesh;
}

meshSurfaceObject* buildTexturedGrid(GridParameters g) {
    auto* mesh = new meshSurfaceObject;
    int32_t rows, columns;
    addGridPoints(mesh, g, rows, columns);

    PolygonTexture* map = gridMap(g);
    map->loadImage(g.image, kTextureSize, kTextureSize);
    auto* surface = new PolygonSurface;
    surface->setMap(PolygonSurface::kImageMap, map);
    addGridTriangles(mesh, surface, rows, columns, false);
    finishGrid(mesh);
    return mesh;
}

meshSurfaceObject* buildBumpEnvironmentGrid(GridParameters g) {
    auto* mesh = new meshSurfaceObject;
    int32_t rows, columns;
    addGridPoints(mesh, g, rows, columns);

    Bitmap* heights = loadHeightImage(g.image);
    PolygonTexture* map = gridMap(g);
    map->setImage(makeBumpGradientMap(heights));
    auto* surface = new PolygonSurface;
    surface->setMap(PolygonSurface::kImageMap, map);
    surface->setMap(PolygonSurface::kEnvironmentMap, environmentMap(g.environmentImage));
    delete heights;  // the gradient map holds all the surface needs of it
    if (g.orientation == 2) std::printf("eftye2\n");
    addGridTriangles(mesh, surface, rows, columns, true);
    finishGrid(mesh);
    return mesh;
}

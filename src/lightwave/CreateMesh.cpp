#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/DataDamage.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/SurfaceTranslation.h"
#include "lightwave/MeshSurfaceObject.h"

namespace {

// One line on standard error per kind of fault and file, however many polygons share it.
class FaultOnce {
public:
    FaultOnce(const std::string& source, const char* what) : source_(source), what_(what) {}
    void count() { ++count_; }
    ~FaultOnce() {
        if (count_)
            reportDamagedData(source_.c_str(), "%d polygon(s) %s: left out of the mesh", count_,
                         what_);
    }

private:
    std::string source_;
    const char* what_;
    int count_ = 0;
};

void setCorners(SurfacePolygon& polygon, int set, const PolygonTexture* map) {
    for (int k = 0; k < 3; ++k) {
        const Vector& p = polygon.vertex(k)->position;
        float u, v;
        textureCoordinates(map, float(p.x), float(p.y), float(p.z), u, v);
        polygon.setCoords(set, k, u, v);
    }
}

// A surface that no polygon took: deleted with its transparency map, which a surface's own
// destructor leaves (a mesh's surfaces live as long as the program).
struct UnusedSurface {
    void operator()(PolygonSurface* surface) const {
        delete surface->map(PolygonSurface::kTransparencyMap);
        delete surface;
    }
};

}  // namespace

meshSurfaceObject* LwoLoader::createMesh() {
    // Owned here until the mesh is complete: a texture loader that throws (the web page's
    // pictures, or memory running out) leaves nothing behind.
    auto mesh = std::make_unique<meshSurfaceObject>();
    if (!object_) object_ = std::make_unique<LightwaveObject>("(nothing loaded)");
    LightwaveObject& lwo = *object_;

    // A surface passes to the mesh with the first polygon that uses it (the mesh frees the
    // surfaces its polygons use); one that no polygon uses goes with `unused`.
    std::vector<std::unique_ptr<PolygonSurface, UnusedSurface>> unused;
    std::vector<PolygonSurface*> surfaces;
    for (int i = 0; i < lwo.surfaceCount(); ++i) {
        unused.emplace_back(translateSurface(lwo.surface(i)));
        surfaces.push_back(unused.back().get());
    }

    for (int i = 0; i < lwo.vertexCount(); ++i) {
        const Vector& p = lwo.vertex(i).position;
        mesh->addVertex(p.x, p.y, p.z);
    }

    FaultOnce tooFewCorners(lwo.source(), "with fewer than three corners");
    FaultOnce badIndex(lwo.source(), "naming a point beyond the points");
    FaultOnce badSurface(lwo.source(), "naming no surface");
    for (int i = 0; i < lwo.polygonCount(); ++i) {
        const LightwavePolygon& record = *lwo.polygon(i);
        if (record.vertexCount() < 3) {
            tooFewCorners.count();
            continue;
        }
        // Only the first three corners are used: a quad or n-gon becomes its first triangle.
        if (record.vertexIndex(0) >= mesh->pointCount() || record.vertexIndex(1) >= mesh->pointCount() ||
            record.vertexIndex(2) >= mesh->pointCount()) {
            badIndex.count();
            continue;
        }
        int number = int16_t(record.surfaceNumber());
        if (number < 1 || number > int(surfaces.size())) {
            badSurface.count();
            continue;
        }
        auto* polygon = new SurfacePolygon;
        for (int k = 0; k < 3; ++k) polygon->addVertex(mesh->point(record.vertexIndex(k)));
        PolygonSurface* surface = surfaces[size_t(number - 1)];
        polygon->setSurface(surface);
        if (surface->textureMask & PolygonSurface::kImageBit)
            setCorners(*polygon, SurfacePolygon::kImageCoords, surface->map(PolygonSurface::kImageMap));
        if (surface->textureMask & PolygonSurface::kTransparencyBit)
            setCorners(*polygon, SurfacePolygon::kTranspCoords,
                       surface->map(PolygonSurface::kTransparencyMap));
        if (surface->textureMask & PolygonSurface::kBumpBit)
            setCorners(*polygon, SurfacePolygon::kBumpCoords, surface->map(PolygonSurface::kBumpMap));
        if (mesh->addPolygon(polygon) < 0) delete polygon;  // the mesh is full
        else unused[size_t(number - 1)].release();
    }

    object_.reset();
    mesh->prepareCornerIndex();
    mesh->scale.setValue(Vector(1.0, 1.0, 1.0));
    mesh->position.setValue(Vector(0.0, 0.0, 0.0));
    mesh->rotation.setValue(Vector(0.0, 0.0, 0.0));
    return mesh.release();
}

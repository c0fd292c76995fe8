#include "lightwave/MeshObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "lightwave/PolygonSurface.h"
#include "core/ConsoleKey.h"

MeshObject::MeshObject() : polygons_(new SurfacePolygon*[maxPolygons]()), enabled_(new uint8_t[maxPolygons]) {
    std::memset(enabled_.get(), 255, maxPolygons);
}

MeshObject::~MeshObject() {
    std::printf("about to delete a mesh object \n");
    std::fflush(stdout);  // the line must be on screen while the pause waits
    waitConsoleKey();
    std::unordered_set<PolygonSurface*> claimed;
    for (int32_t i = 0; i < count_; ++i) {
        SurfacePolygon* p = polygons_[i];
        if (!p) continue;
        p->setDeletesSurface(p->surface() && claimed.insert(p->surface()).second);
        delete p;
        polygons_[i] = nullptr;
    }
    // A surface a polygon took again went with that polygon.
    for (PolygonSurface* s : replacedSurfaces_)
        if (!claimed.count(s)) delete s;
}

void MeshObject::setSurfaceOfAll(PolygonSurface* s) {
    // No polygon takes the surface of an empty mesh (an object that did not load): the mesh
    // keeps it itself, with its maps, so that it goes when the mesh goes.
    if (count_ == 0) {
        if (s && std::find(replacedSurfaces_.begin(), replacedSurfaces_.end(), s) == replacedSurfaces_.end())
            replacedSurfaces_.push_back(s);
        return;
    }
    std::unordered_set<PolygonSurface*> seen;
    for (int32_t i = 0; i < count_; ++i) {
        PolygonSurface* old = polygons_[i]->surface();
        if (old && old != s && seen.insert(old).second) replacedSurfaces_.push_back(old);
        polygons_[i]->setSurface(s);
    }
}

int32_t MeshObject::addVertex(double x, double y, double z) {
    auto v = std::make_unique<Vertex>(x, y, z);
    if (addPoint(&v->position) < 0) return -1;
    localVertices_.push_back(std::move(v));
    return 0;
}

int32_t MeshObject::addPolygon(SurfacePolygon* polygon) {
    if (count_ >= maxPolygons) return -1;
    polygons_[count_++] = polygon;
    polygon->computeFaceNormal();
    return 0;
}

void MeshObject::computeVertexNormals() {
    if (indexedPolygons_ != count_ || indexedPoints_ != pointCount()) buildCornerIndex();
    // The sums read the face normals from one array in polygon order rather than from
    // polygons spread over the heap.
    for (int32_t i = 0; i < count_; ++i) {
        polygons_[i]->computeFaceNormal();
        faceNormals_[size_t(i)] = polygons_[i]->faceNormal;
    }
    sumFaceNormals();
}

// Triangles refer to the cloud's points by address; the index turns that into, for each
// point, the list of its triangles in polygon order, so the sums below add in the same order
// as a search over every polygon would.
void MeshObject::buildCornerIndex() {
    const int32_t points = pointCount();
    std::unordered_map<const Vertex*, int32_t> indexOf;
    indexOf.reserve(size_t(points));
    for (int32_t i = 0; i < points; ++i) indexOf.emplace(point(i), i);

    std::vector<int32_t> cornerPoint;
    cornerPoint.reserve(size_t(count_) * 3);
    cornerPoint_.assign(size_t(count_) * 3, -1);
    cornerStart_.assign(size_t(points) + 1, 0);
    for (int32_t p = 0; p < count_; ++p) {
        for (int32_t k = 0; k < polygons_[p]->vertexCount; ++k) {
            auto found = indexOf.find(polygons_[p]->vertices[k]);
            int32_t at = found == indexOf.end() ? -1 : found->second;
            cornerPoint.push_back(at);
            if (k < 3) cornerPoint_[size_t(p) * 3 + size_t(k)] = at;
            if (at >= 0) ++cornerStart_[size_t(at) + 1];
        }
    }
    faceNormals_.assign(size_t(count_), Vector(0.0, 0.0, 0.0));
    screenX_.assign(size_t(points), 0.0);
    screenY_.assign(size_t(points), 0.0);
    screenFixedX_.assign(size_t(points), 0);
    screenRow_.assign(size_t(points), kNotDrawableRow);
    screenW_.assign(size_t(points), 0.0f);
    lightDirections_.assign(size_t(points), Vector(0.0, 0.0, 0.0));
    lightDirectionDraws_.assign(size_t(points), 0u);
    environmentTexels_.assign(size_t(points), TexCoord{0.0f, 0.0f});
    environmentTexelDraws_.assign(size_t(points), 0u);
    for (int32_t i = 0; i < points; ++i) cornerStart_[size_t(i) + 1] += cornerStart_[size_t(i)];

    cornerPolygon_.assign(size_t(cornerStart_[size_t(points)]), 0);
    std::vector<int32_t> fill(cornerStart_.begin(), cornerStart_.end() - 1);
    size_t c = 0;
    for (int32_t p = 0; p < count_; ++p)
        for (int32_t k = 0; k < polygons_[p]->vertexCount; ++k, ++c)
            if (cornerPoint[c] >= 0) cornerPolygon_[size_t(fill[size_t(cornerPoint[c])]++)] = p;

    indexedPolygons_ = count_;
    indexedPoints_ = points;
}

void MeshObject::prepareCornerIndex() {
    if (!cornerPoints()) buildCornerIndex();
}

void MeshObject::sumFaceNormals() {
    const Vector* faces = faceNormals_.data();
    for (int32_t i = 0; i < indexedPoints_; ++i) {
        Vector sum(0.0, 0.0, 0.0);
        for (int32_t c = cornerStart_[size_t(i)]; c < cornerStart_[size_t(i) + 1]; ++c)
            sum = sum + faces[cornerPolygon_[size_t(c)]];
        const Vector n = unitOrZero(sum);
        if (Vertex* local = localVertex(i)) local->normal = n;
        point(i)->normal = n;
    }
}

void MeshObject::updateTransform() {
    const Vector r = rotation.getValue();
    const Vector s = scale.getValue();
    const Vector p = position.getValue();
    Matrix R;
    R *= Matrix::rotationX(r.x);
    R *= Matrix::rotationY(r.y);
    R *= Matrix::rotationZ(r.z);
    world = R;
    world *= Matrix::scale(s.x, s.y, s.z);
    world *= Matrix::translation(p.x, p.y, p.z);
    rotationMatrix = R;
}

#include "lightwave/MeshObject.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "lightwave/PolygonSurface.h"
#include "core/ConsoleKey.h"
#include "core/PixelOps.h"

// The trailing () nulls the polygon pointers; the enabled bytes start out unset and rely on the
// memset below.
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
    // The address stays valid after the move below, since only the owning pointer moves. If the
    // cloud is full, v frees the vertex on return.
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

namespace {

// unitOrZero (engine/Vector.h) of two vectors, one to a lane: the same correctly rounded
// operations in the same order, so each lane gives the scalar bits. A length that is not
// greater than zero (zero or NaN) gives +0 in all three, as the scalar form does. The square
// root and the divisions are what the normals wait on; two to an instruction halves them.
struct Pair {
    __m128d x, y, z;
};
inline Pair unitOrZero2(const Pair& v) {
    const __m128d len = _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(v.x, v.x), _mm_mul_pd(v.y, v.y)),
                                               _mm_mul_pd(v.z, v.z)));
    const __m128d keep = _mm_cmpgt_pd(len, _mm_setzero_pd());
    return {_mm_and_pd(keep, _mm_div_pd(v.x, len)), _mm_and_pd(keep, _mm_div_pd(v.y, len)),
            _mm_and_pd(keep, _mm_div_pd(v.z, len))};
}

inline Vector lane(const Pair& p, int k) {
    double x[2], y[2], z[2];
    _mm_storeu_pd(x, p.x);
    _mm_storeu_pd(y, p.y);
    _mm_storeu_pd(z, p.z);
    return Vector(x[k], y[k], z[k]);
}

// The two edges computeFaceNormal crosses, Q - P and R - Q; a polygon it leaves at zero gives
// zero edges, whose cross product has length zero and so also ends at zero.
inline void edgesOf(const SurfacePolygon* p, Vector& e1, Vector& e2) {
    if (!p || p->vertexCount < 3 || !p->vertices[0] || !p->vertices[1] || !p->vertices[2]) {
        e1 = e2 = Vector(0.0, 0.0, 0.0);
        return;
    }
    e1 = p->vertices[1]->position - p->vertices[0]->position;
    e2 = p->vertices[2]->position - p->vertices[1]->position;
}

#if defined(__x86_64__) || defined(__i386__)
#define VT_NORMALS_AVX2 1
#define VT_AVX2 __attribute__((target("avx2")))
// With AVX2 a vector's x, y, z and w fill one register (a Vector is four doubles), so one
// polygon's edges are two subtractions, its cross product two products of permuted edges, and
// its normalising one division: every lane does the scalar operation of its coordinate, and
// the length adds x², y² and z² in the scalar order. (No fused multiply-adds: the build turns
// contraction off.) It runs on the addresses the polygons hold, one polygon after the other.
VT_AVX2 inline __m256d load(const Vector& v) { return _mm256_loadu_pd(&v.x); }

// unitOrZero of (x, y, z) in the low three lanes, w = 1.
VT_AVX2 inline void storeUnitOrZero(__m256d v, Vector& out) {
    const __m256d squares = _mm256_mul_pd(v, v);
    const __m128d low = _mm256_castpd256_pd128(squares);
    const __m128d sum = _mm_add_sd(_mm_add_sd(low, _mm_unpackhi_pd(low, low)),
                                   _mm256_extractf128_pd(squares, 1));
    const __m128d len = _mm_sqrt_sd(sum, sum);
    if (!(_mm_cvtsd_f64(len) > 0.0)) {
        out = Vector(0.0, 0.0, 0.0);
        return;
    }
    const __m256d unit = _mm256_div_pd(v, _mm256_broadcastsd_pd(len));
    _mm256_storeu_pd(&out.x, _mm256_blend_pd(unit, _mm256_set1_pd(1.0), 0x8));
}

VT_AVX2 void faceNormalsAvx2(SurfacePolygon* const* polygons, int32_t count, Vector* faces) {
    for (int32_t i = 0; i < count; ++i) {
        SurfacePolygon* p = polygons[i];
        Vector& face = faces[i];
        if (!p || p->vertexCount < 3 || !p->vertices[0] || !p->vertices[1] || !p->vertices[2]) {
            face = Vector(0.0, 0.0, 0.0);
        } else {
            const __m256d a = load(p->vertices[0]->position);
            const __m256d b = load(p->vertices[1]->position);
            const __m256d c = load(p->vertices[2]->position);
            const __m256d e1 = _mm256_sub_pd(b, a), e2 = _mm256_sub_pd(c, b);
            // (y, z, x) and (z, x, y) of each edge.
            const __m256d e1yzx = _mm256_permute4x64_pd(e1, _MM_SHUFFLE(3, 0, 2, 1));
            const __m256d e1zxy = _mm256_permute4x64_pd(e1, _MM_SHUFFLE(3, 1, 0, 2));
            const __m256d e2yzx = _mm256_permute4x64_pd(e2, _MM_SHUFFLE(3, 0, 2, 1));
            const __m256d e2zxy = _mm256_permute4x64_pd(e2, _MM_SHUFFLE(3, 1, 0, 2));
            storeUnitOrZero(_mm256_sub_pd(_mm256_mul_pd(e1yzx, e2zxy), _mm256_mul_pd(e1zxy, e2yzx)), face);
        }
        if (p) p->faceNormal = face;
    }
}

// sumFaceNormals: each point's sum in corner order, then its unitOrZero; store(i, n) keeps it.
template <class Store>
VT_AVX2 void pointNormalsAvx2(const int32_t* start, const int32_t* polygon, const Vector* faces,
                              int32_t points, Store store) {
    for (int32_t i = 0; i < points; ++i) {
        __m256d sum = _mm256_setzero_pd();
        for (int32_t c = start[i]; c < start[i + 1]; ++c) sum = _mm256_add_pd(sum, load(faces[polygon[c]]));
        Vector n;
        storeUnitOrZero(sum, n);
        store(i, n);
    }
}
#endif

}  // namespace

void MeshObject::computeVertexNormals() {
    if (indexedPolygons_ != count_ || indexedPoints_ != pointCount()) buildCornerIndex();
#ifdef VT_NORMALS_AVX2
    if (pixelops::activeRowPath() == pixelops::RowPath::Avx2) {
        faceNormalsAvx2(polygons_.get(), count_, faceNormals_.data());
        sumFaceNormals();
        return;
    }
#endif
    // Each polygon's computeFaceNormal, two polygons at a time. The sums read the face normals
    // from one array in polygon order rather than from polygons spread over the heap.
    for (int32_t i = 0; i < count_; i += 2) {
        const bool second = i + 1 < count_;
        Vector a1, a2, b1, b2;
        edgesOf(polygons_[i], a1, a2);
        edgesOf(second ? polygons_[i + 1] : nullptr, b1, b2);
        // cross(e1, e2) in lanes.
        const __m128d e1x = _mm_setr_pd(a1.x, b1.x), e1y = _mm_setr_pd(a1.y, b1.y), e1z = _mm_setr_pd(a1.z, b1.z);
        const __m128d e2x = _mm_setr_pd(a2.x, b2.x), e2y = _mm_setr_pd(a2.y, b2.y), e2z = _mm_setr_pd(a2.z, b2.z);
        const Pair n = unitOrZero2({_mm_sub_pd(_mm_mul_pd(e1y, e2z), _mm_mul_pd(e1z, e2y)),
                                    _mm_sub_pd(_mm_mul_pd(e1z, e2x), _mm_mul_pd(e1x, e2z)),
                                    _mm_sub_pd(_mm_mul_pd(e1x, e2y), _mm_mul_pd(e1y, e2x))});
        polygons_[i]->faceNormal = faceNormals_[size_t(i)] = lane(n, 0);
        if (second) polygons_[i + 1]->faceNormal = faceNormals_[size_t(i) + 1] = lane(n, 1);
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
    ProjectedPoint unseen;
    unseen.row = kNotDrawableRow;
    screenPoints_.assign(size_t(points), unseen);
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
    auto sumAt = [&](int32_t i) {
        Vector sum(0.0, 0.0, 0.0);
        for (int32_t c = cornerStart_[size_t(i)]; c < cornerStart_[size_t(i) + 1]; ++c)
            sum = sum + faces[cornerPolygon_[size_t(c)]];
        return sum;
    };
    auto store = [&](int32_t i, const Vector& n) {
        if (Vertex* local = localVertex(i)) local->normal = n;
        point(i)->normal = n;
    };
#ifdef VT_NORMALS_AVX2
    if (pixelops::activeRowPath() == pixelops::RowPath::Avx2)
        return pointNormalsAvx2(cornerStart_.data(), cornerPolygon_.data(), faces, indexedPoints_, store);
#endif
    // Two points' sums, then their unitOrZero in lanes.
    for (int32_t i = 0; i < indexedPoints_; i += 2) {
        const bool second = i + 1 < indexedPoints_;
        const Vector a = sumAt(i);
        const Vector b = second ? sumAt(i + 1) : Vector(0.0, 0.0, 0.0);
        const Pair n = unitOrZero2({_mm_setr_pd(a.x, b.x), _mm_setr_pd(a.y, b.y), _mm_setr_pd(a.z, b.z)});
        store(i, lane(n, 0));
        if (second) store(i + 1, lane(n, 1));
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
    // Copied before scale and translation are applied, so R stays a pure rotation that turns
    // normals without stretching them.
    world = R;
    world *= Matrix::scale(s.x, s.y, s.z);
    world *= Matrix::translation(p.x, p.y, p.z);
    rotationMatrix = R;
}

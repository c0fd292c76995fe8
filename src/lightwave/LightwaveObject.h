#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Vertex.h"
#include "lightwave/LightwavePolygon.h"
#include "lightwave/LightwaveSurface.h"

// An LWOB file as parsed: its points, its polygon records and up to 32 surfaces. It is only a
// stepping stone: createMesh turns it into a mesh and deletes it.
class LightwaveObject {
public:
    static constexpr int kMaxSurfaces = 32;

    explicit LightwaveObject(std::string sourceName) : source_(std::move(sourceName)) {}
    ~LightwaveObject();

    LightwaveObject(const LightwaveObject&) = delete;
    LightwaveObject& operator=(const LightwaveObject&) = delete;

    int32_t vertexCount() const { return int32_t(vertices_.size()); }
    Vertex& vertex(int i) { return vertices_[size_t(i)]; }
    int32_t polygonCount() const { return int32_t(polygons_.size()); }
    LightwavePolygon* polygon(int i) { return polygons_[size_t(i)].get(); }
    int32_t surfaceCount() const { return surfaceCount_; }
    LightwaveSurface* surface(int i) { return surfaces_[size_t(i)].get(); }

    // The file the object came from, for messages about its contents.
    const std::string& source() const { return source_; }
    // What the last parse found wrong, "" when nothing.
    const std::string& fault() const { return fault_; }

    // Parses a whole FORM held in memory. On a fault it reports (the stdout trace line and a
    // line on standard error naming the source) and keeps every chunk read whole before it.
    bool parse(const uint8_t* data, size_t size);

private:
    bool parsePoints(ByteReader body);
    bool parsePolygons(ByteReader body);
    bool parseSurface(ByteReader body);
    bool fault(const std::string& why);

    std::string source_;
    std::string fault_;
    std::vector<Vertex> vertices_;
    std::vector<std::unique_ptr<LightwavePolygon>> polygons_;
    std::unique_ptr<LightwaveSurface> surfaces_[kMaxSurfaces];
    int32_t surfaceCount_ = 0;
    bool toldSurfacesDropped_ = false;
};

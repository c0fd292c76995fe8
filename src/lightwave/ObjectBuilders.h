#pragma once
#include <cstdint>

#include "engine/Vector.h"

class meshSurfaceObject;

// A height field over a grid's plane, supplied by the part that builds the grid.
class HeightFunction {
public:
    virtual ~HeightFunction() = default;
    virtual double heightAt(float a, float b) = 0;
};

// A flat field: the same height everywhere (cloud sheets, walls whose relief is all bump map).
class ConstantHeight : public HeightFunction {
public:
    explicit ConstantHeight(double h) : h_(h) {}
    double heightAt(float, float) override { return h_; }

private:
    double h_;
};

// What a grid builder makes. Orientation 1 is a ground grid of points (x, heightAt(x, z), z),
// orientation 2 a wall of points (x, y, heightAt(x, y)); any other value builds no geometry.
// resolution gives the number of points along each axis (truncated).
struct GridParameters {
    int32_t orientation = 0;
    Vector size{0.0, 0.0, 0.0};
    Vector resolution{0.0, 0.0, 0.0};
    const char* image = nullptr;             // texture image, or the height image of a bump grid
    const char* environmentImage = nullptr;  // bump grids only
    int32_t reserved = 0;
    HeightFunction* heightFunction = nullptr;
};

// Each builder returns a new mesh owned by the caller, positioned at the origin, unrotated and
// at scale 1, with its vertex normals computed.

// An LWO object drawn with one environment-mapped surface (texture mask 2), whatever surfaces
// its file names.
meshSurfaceObject* loadEnvironmentMappedObject(const char* objectFile, const char* environmentImage);

// An LWO object drawn with one bump-environment surface (mask 3): the height image's gradient
// map addressed by each corner's direction from the object's origin, and the environment map.
meshSurfaceObject* loadBumpEnvironmentObject(const char* objectFile, const char* heightImage,
                                             const char* environmentImage);

// A grid with one planar image map (mask 1) spanning its whole size.
meshSurfaceObject* buildTexturedGrid(GridParameters parameters);

// A grid with the height image's gradient map as its planar map plus an environment map
// (mask 3).
meshSurfaceObject* buildBumpEnvironmentGrid(GridParameters parameters);

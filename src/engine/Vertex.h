#pragma once
#include "engine/Vector.h"

// A mesh vertex or a transformed point: a position and a normal. Point clouds and projected
// vertices leave the normal at (0, 0, 0).
struct Vertex {
    Vector position;
    Vector normal;

    Vertex() : position(0.0, 0.0, 0.0), normal(0.0, 0.0, 0.0) {}
    Vertex(double x, double y, double z) : position(x, y, z), normal(0.0, 0.0, 0.0) {}

    void setPosition(const Vector& v) { position = v; }
};

static_assert(sizeof(Vertex) == 64, "Vertex is a plain record of doubles");

/*
 * Builds a triangle with its unit normal; the corners must not be collinear.
 */
#include "engine/RenderPolygon.h"

RenderPolygon::RenderPolygon(Vertex* p, Vertex* q, Vertex* r) : vertices{p, q, r} {
    faceNormal = cross(q->position - p->position, r->position - q->position);
    faceNormal.normalise();
}

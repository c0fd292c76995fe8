/*
 * Pairs sources[i] with points[i], so each transform starts from the local point and overwrites
 * the last result.
 */
#include "engine/PointCloud.h"

PointCloud::PointCloud() : sources(new Vector*[capacity]()), points(new Vertex*[capacity]()) {}

PointCloud::~PointCloud() {
    for (int32_t i = 0; i < count; ++i) delete points[i];
}

int32_t PointCloud::addPoint(Vector* v) {
    if (count >= capacity) return -1;
    // v is read again at every transform, so it must outlive them.
    sources[count] = v;
    points[count] = new Vertex(v->x, v->y, v->z);
    ++count;
    return 0;
}

void PointCloud::transformPoints(const Matrix& M) {
    for (int32_t i = 0; i < count; ++i) points[i]->position = transform(*sources[i], M);
}

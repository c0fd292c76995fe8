#pragma once
#include <cstdint>
#include "engine/KeyVector.h"
#include "engine/Matrix.h"

// The scene's eye. In camera space +x is right, +y up and +z into the screen. Its channels are
// advanced by the scene only while animated is non-zero; otherwise they keep the values set
// directly.
class Camera {
public:
    Camera() = default;
    ~Camera();

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // view = T(-position) * Ry(heading) * Rx(pitch) * Rz(bank), angles not negated. Returns it.
    Matrix computeView();
    void setAnimated(int32_t flag) { animated = flag; }

    keyVector rotation;  // x = pitch, y = heading, z = bank, radians
    keyVector position;
    Matrix view;
    int32_t animated = 0;
};

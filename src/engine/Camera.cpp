#include "engine/Camera.h"
#include <cstdio>

// The matrix is a member rather than a separate allocation; the line still marks its release.
// position and rotation follow, in reverse order of declaration, each with its own line.
Camera::~Camera() { std::printf("deleted camera rotation matrix \n"); }

Matrix Camera::computeView() {
    const Vector& p = position.getValue();
    const Vector& r = rotation.getValue();
    view.setIdentity();
    view *= Matrix::translation(-p.x, -p.y, -p.z);
    view *= Matrix::rotationY(r.y);
    view *= Matrix::rotationX(r.x);
    view *= Matrix::rotationZ(r.z);
    return view;
}

/*
 * Places a point cloud in the world and draws it as sprites; updateTransform has to run before
 * render, which reads the world matrix it leaves.
 */
#include "engine/ParticleSystem.h"
#include "engine/Camera.h"
#include "engine/RenderDriver.h"

ParticleSystem::ParticleSystem(Bitmap* image_, double sizeX, double sizeY)
    : image(image_), sprite(image_, sizeX, sizeY) {
    scale.setValue(Vector(1.0, 1.0, 1.0));
}

void ParticleSystem::updateTransform() {
    const Vector& s = scale.getValue();
    const Vector& r = rotation.getValue();
    const Vector& p = position.getValue();
    // Starts again from identity because the factors below multiply into world and would otherwise
    // pile up from call to call.
    world.setIdentity();
    world *= Matrix::scale(s.x, s.y, s.z);
    world *= Matrix::rotationX(r.x);
    world *= Matrix::rotationY(r.y);
    world *= Matrix::rotationZ(r.z);
    world *= Matrix::translation(p.x, p.y, p.z);
}

void ParticleSystem::render(Bitmap* target, RenderDriver* driver, Camera* camera, double time, int32_t bias) {
    Matrix toCamera;
    toCamera *= world;
    toCamera *= camera->computeView();
    transformPoints(toCamera);
    driver->drawSprites(&sprite, points.get(), count, target, bias);
}

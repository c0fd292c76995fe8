#pragma once
#include "engine/PointCloud.h"
#include "engine/Sprite.h"

class Bitmap;

// A point cloud drawn as one additive sprite per point. All points share one image and one size;
// the single sprite record is rewritten for every point.
class ParticleSystem : public PointCloud {
public:
    // image is not owned and may be shared; sizeX and sizeY are fractions of the screen width at
    // camera depth 1.
    ParticleSystem(Bitmap* image, double sizeX, double sizeY);

    void render(Bitmap* target, RenderDriver* driver, Camera* camera, double time, int32_t bias) override;
    bool isMesh() const override { return false; }
    uint8_t isMarked() const override { return 0; }

    // world = scale, then rotation about X, Y and Z, then translation.
    void updateTransform() override;

    Bitmap* image;
    Sprite sprite;
};

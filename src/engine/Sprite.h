#pragma once
#include <cstdint>
#include "engine/Vector.h"

class Bitmap;

// One billboard for drawSprite. A particle system owns one and rewrites position before every
// point it draws.
struct Sprite {
    Bitmap* image = nullptr;  // not owned
    uint32_t reserved = 0;    // carried, never read
    Vector size;              // (width, height, 0) as fractions of the screen width at camera depth 1
    Vector position;          // camera-space centre

    Sprite() : size(0.0, 0.0, 0.0), position(0.0, 0.0, 0.0) {}
    Sprite(Bitmap* image_, double sizeX, double sizeY)
        : image(image_), size(sizeX, sizeY, 0.0), position(0.0, 0.0, 0.0) {}
};

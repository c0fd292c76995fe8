/*
 * Makes one virtual drawSprite call per point, which must finish with the shared record before it
 * returns.
 */
#include "engine/RenderDriver.h"
#include "engine/Sprite.h"
#include "engine/Vertex.h"

void RenderDriver::drawSprites(Sprite* sprite, const Vertex* const* points, int32_t count, Bitmap* target,
                               int32_t bias) {
    for (int32_t i = 0; i < count; ++i) {
        sprite->position = points[i]->position;
        drawSprite(sprite, target, bias);
    }
}

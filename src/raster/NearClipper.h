#pragma once

struct RenderPolygon;

// The fillers divide by z and keep 1/z + bias in the depth buffer, which only works when every
// vertex lies at or beyond the near plane: 1/z then never exceeds 0.25, and a frame's depth
// values stay below the next frame's bias. The mesh renderer cuts each triangle here first.
constexpr double kNearPlaneZ = 4.0;

// What clipNear hands back: first is the polygon given (possibly changed), second a shared
// record that holds the other half of a triangle cut in two. Draw first when drawFirst, then
// second when drawSecond, with the same slot, target and bias.
struct ClipResult {
    RenderPolygon* first;
    RenderPolygon* second;
    bool drawFirst;
    bool drawSecond;
};

// Cuts the triangle at z = 4 (a vertex at z = 4 counts as in front). It works in place and
// allocates nothing: the new vertices and the second triangle live in records shared by all
// calls, valid until the next call, so the second triangle must be drawn before clipping again.
// The polygon's vertex pointers may afterwards point at those shared vertices; the mesh renderer
// refills them every frame.
ClipResult clipNear(RenderPolygon* polygon);

#pragma once
#include <cstdint>
#include <memory>

#include "engine/Vertex.h"
#include "runtime/DemoPart.h"

class ActionTable;
class Bitmap;
class MeshObject;
class NewRenderDriver;
class ParticleRing;
struct ParticleRingParameters;
class Scene;
class meshSurfaceObject;

// The greetings (data folder part6): on a black frame, a tunnel of flare rings swirls away from
// the eye; in front of it an environment-mapped blob swells, shrinks and ripples as waves run
// over it, swinging about the screen while the camera breathes in and out; and a narrow strip
// of greetings scrolls up near the right edge, added onto everything.
//
// Every frame is drawn from the part's own time alone, except the blob's normals, which are
// taken from the shape it had when it was last drawn and so lag one frame behind it.
class GreetingsPart : public DemoPart {
public:
    // How fast the strip scrolls, in strip rows per second.
    static constexpr float kStripRowsPerSecond = 70.0f;

    GreetingsPart();
    ~GreetingsPart() override;

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override {}

    // Rewrites the mesh's local points from their rest positions for time T: each point is
    // scaled by 0.7 f, where f = 4 plus three waves in the angles of the point seen along the
    // three axes (a, b and c waves per turn), and pushed out by a ripple of its own
    // coordinates. Then the face normals are taken from the corners as they stand (the
    // camera-space points of the last draw) and the vertex normals rebuilt from them. rest
    // holds one vertex per point of the mesh.
    static void deform(MeshObject* mesh, const Vertex* rest, float T, int32_t a, int32_t b, int32_t c);

    // The three angles of a rest point that the waves turn with: atan2(x, y), atan2(y, z) and
    // atan2(x, z). They never change, so the part takes them once.
    struct RestAngles {
        double xy, yz, xz;
    };
    static RestAngles restAnglesOf(const Vector& p);
    // deform with the rest points' angles given (angles[i] = restAnglesOf(rest[i].position)):
    // the same points, without three atan2 a point each frame.
    static void deform(MeshObject* mesh, const Vertex* rest, const RestAngles* angles, float T, int32_t a,
                       int32_t b, int32_t c);

    // The flare tunnel the part draws into frame: 60 rings of 24 flares over a depth of 180.
    static ParticleRingParameters tunnel(Bitmap* frame);

    // Adds the strip onto target, its columns at 95% of the free width: target row r gets
    // strip row (trunc(70 u) + r) modulo the strip's height, so the text scrolls up and wraps.
    static void addStrip(Bitmap* target, const Bitmap& strip, float u);

    ParticleRing* ring() const { return ring_.get(); }
    meshSurfaceObject* object() const { return object_.get(); }
    Scene* scene() const { return scene_.get(); }
    const Bitmap* greets() const { return greets_.get(); }
    const Vertex* rest() const { return rest_.get(); }

private:
    std::unique_ptr<ActionTable> actionTable_;
    std::unique_ptr<meshSurfaceObject> object_;
    std::unique_ptr<Vertex[]> rest_;            // the blob's points (and normals) as loaded
    std::unique_ptr<RestAngles[]> restAngles_;  // restAnglesOf each of rest_
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<NewRenderDriver> driver_;
    std::unique_ptr<ParticleRing> ring_;
    std::unique_ptr<Bitmap> greets_;
};

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "FuzzTargets.h"
#include "engine/Matrix.h"
#include "engine/Scene.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/LwsLoader.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/SurfacePolygon.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "core/FatalError.h"

namespace {

// The frame every 3D part draws into; one per process, as in the show.
Bitmap& frame() {
    static Bitmap bitmap(512, 256);
    return bitmap;
}

// Draws the scene once at each of a few times, so hostile geometry and keys reach the
// keyframe channels, the near clipper and the fillers.
void renderScene(Scene& scene) {
    NewRenderDriver driver(&frame());
    for (double t : {0.0, 1.5, 40.0}) scene.render(&frame(), &driver, t);
}

// The show keeps its keys for the whole run, so no channel frees them: the target does, or
// a long run would hold every key of every input it tried.
void releaseKeys(keyVector& channel) {
    const KeyList* keys = channel.keyList();
    if (!keys) return;
    for (int32_t i = 0; i < keys->count(); ++i) delete keys->get(i);
}

// A surface frees its image, environment and bump maps but not its transparency map, which
// the show never frees (its meshes live as long as the program): the target does.
void releaseTransparencyMaps(meshSurfaceObject& mesh) {
    std::unordered_set<PolygonSurface*> seen;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        PolygonSurface* surface = mesh.polygon(i) ? mesh.polygon(i)->surface() : nullptr;
        if (!surface || !seen.insert(surface).second) continue;
        delete surface->map(PolygonSurface::kTransparencyMap);
        surface->setMap(PolygonSurface::kTransparencyMap, nullptr);
    }
}

// Meshes pause for a key in their destructor (only on a terminal); the scene owns nothing.
void destroy(Scene* scene) {
    for (int i = 0; i < scene->objectCount(); ++i) {
        KeyframedObject* object = scene->object(i);
        releaseKeys(object->position);
        releaseKeys(object->rotation);
        releaseKeys(object->scale);
        delete object;
    }
    for (int c = 0; c < Scene::cameraCount; ++c) {
        releaseKeys(scene->camera(c)->position);
        releaseKeys(scene->camera(c)->rotation);
    }
    delete scene;
}

// Fits the mesh into a 40-unit box 60 units in front of the camera, as a part places its
// objects, so the file's own points decide what the fillers see.
void placeInView(meshSurfaceObject& mesh) {
    Vector lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    for (int i = 0; i < mesh.pointCount(); ++i) {
        const Vector& p = mesh.localVertex(i)->position;
        lo = Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const double extent = mesh.pointCount() > 0 ? (hi - lo).length() : 0.0;
    const double s = extent > 0.0 ? 40.0 / extent : 1.0;
    mesh.scale.setValue(Vector(s, s, s));
    mesh.rotation.setValue(Vector(0.6, 0.8, 0.0));
    mesh.updateTransform();
    const Vector centre = transform((lo + hi) * 0.5, mesh.world);
    mesh.position.setValue(Vector(-centre.x, -centre.y, 60.0 - centre.z));
}

}  // namespace

// The whole input is an LWOB file: read, built into a mesh (textures it names are looked up
// in the current folder: a missing JPEG is the show's fatal error, a legitimate outcome) and
// drawn.
int fuzzLwo(const uint8_t* data, size_t size) {
    LwoLoader loader;
    loader.loadFromMemory(data, size, "fuzz.lwo");
    meshSurfaceObject* mesh = nullptr;
    try {
        mesh = loader.createMesh();
    } catch (const FatalError&) {
        return 0;
    }
    placeInView(*mesh);
    auto* scene = new Scene;
    scene->addObject(mesh);
    renderScene(*scene);
    releaseTransparencyMaps(*mesh);
    destroy(scene);
    return 0;
}

// The whole input is an LWS scene: read, built (objects are looked up in the current folder)
// and drawn at a few times.
int fuzzLws(const uint8_t* data, size_t size) {
    LwsLoader loader;
    if (!loader.loadFromText(reinterpret_cast<const char*>(data), size, "fuzz.lws")) return 0;
    Scene* scene = nullptr;
    try {
        scene = loader.buildScene();
    } catch (const FatalError&) {
        return 0;
    }
    renderScene(*scene);
    destroy(scene);
    return 0;
}

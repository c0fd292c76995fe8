#include <cstdio>
#include <memory>

#include "engine/Camera.h"
#include "engine/KeyList.h"
#include "engine/Scene.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/LwsLoader.h"
#include "lightwave/MeshSurfaceObject.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// Channels are keyed in scene frames. Frames are taken as unsigned 32-bit numbers, as the
// scenes were built; they are never negative in the show's files.
double keyTime(const LwsKey& k) { return double(uint32_t(k.frame)); }

Vector positionOf(const LwsKey& k) { return Vector(k.positionX, k.positionY, k.positionZ); }
// Rotation channels hold (pitch, heading, bank) in radians.
Vector rotationOf(const LwsKey& k) {
    return Vector(k.pitch * kDegreesToRadians, k.heading * kDegreesToRadians, k.bank * kDegreesToRadians);
}
Vector scaleOf(const LwsKey& k) { return Vector(k.scaleX, k.scaleY, k.scaleZ); }

// Keys are never freed: channels and splines refer to them for the rest of the program. A
// channel holds KeyList::capacity keys; keys past that are not made at all.
void fillKeys(KeyList& list, const std::vector<LwsKey>& keys, Vector (*valueOf)(const LwsKey&)) {
    for (const LwsKey& k : keys) {
        if (list.count() >= KeyList::capacity) break;
        list.push(new Key(valueOf(k), keyTime(k), k.linear));
    }
}

}  // namespace

Scene* LwsLoader::buildScene() const {
    // Owned here until it is complete, so that a loader that throws while an object is made
    // (a texture picture the web page does not have) does not lose it.
    auto scene = std::make_unique<Scene>();
    LwoLoader lwo;
    std::printf("entering lwstoscene \n");

    for (int i = 0; i < objectCount(); ++i) {
        const LwsObject& record = object(i);
        std::printf("iterating iteration %i \n", i);
        if (record.refused) lwo.loadFromMemory(nullptr, 0, record.file.c_str(), /*quiet=*/true);
        else lwo.load(record.file.c_str());
        std::printf("loaded object \n");
        meshSurfaceObject* mesh = lwo.createMesh();
        std::printf("created meshsurfaceobject \n");

        KeyList positions;
        fillKeys(positions, record.keys, positionOf);
        mesh->position.setKeys(positions);
        std::printf("have set position keyframes \n");

        KeyList rotations;
        std::printf("allocated keyframelist \n");
        fillKeys(rotations, record.keys, rotationOf);
        mesh->rotation.setKeys(rotations);
        std::printf("have set rotation keyframes \n");

        KeyList scales;
        std::printf("allocated keyframelist \n");
        fillKeys(scales, record.keys, scaleOf);
        mesh->scale.setKeys(scales);
        std::printf("have set scale keyframes \n");

        std::printf("allocated keyframelist \n");  // for the next object, or the camera

        std::printf("setting object initial keys \n");
        if (!record.keys.empty()) {
            mesh->position.setValue(positionOf(record.keys[0]));
            mesh->rotation.setValue(rotationOf(record.keys[0]));
            mesh->scale.setValue(scaleOf(record.keys[0]));
        }
        std::printf("done setting object initial keys \n");
        mesh->animated = 1;

        std::printf("adding object to scene \n");
        scene->addObject(mesh);
        std::printf("done adding object to scene \n");
    }

    std::printf("camera stuff \n");
    Camera& camera = *scene->camera(0);
    const std::vector<LwsKey>& keys = cameraKeys();
    KeyList positions;
    fillKeys(positions, keys, positionOf);
    camera.position.setKeys(positions);
    KeyList rotations;
    fillKeys(rotations, keys, rotationOf);
    camera.rotation.setKeys(rotations);
    // Without camera keys the camera stays where it is rather than reading a key that is not
    // there.
    if (!keys.empty()) {
        camera.position.setValue(positionOf(keys[0]));
        camera.rotation.setValue(rotationOf(keys[0]));
        camera.setAnimated(1);
    }
    std::printf("done camera stuff \n");

    scene->setCameraPosition(0, 0, -10);
    std::printf("about to return \n");
    return scene.release();
}

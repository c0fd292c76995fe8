// Scene-side costs of one frame: keyframe channels and particle systems (transform plus one
// draw-slot dispatch per point, with a driver that draws nothing so only the engine is timed).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "engine/ParticleSystem.h"
#include "engine/RenderDriver.h"
#include "engine/Scene.h"

namespace {

class NullDriver : public RenderDriver {
public:
    void drawSprite(Sprite* sprite, Bitmap*, int32_t) override {
        // Consuming z here keeps the compiler from treating the position stored in the sprite as
        // unused.
        benchmark::DoNotOptimize(sprite->position.z);
    }
};

void BM_SplineEvaluate(benchmark::State& state) {
    std::vector<Key> keys;
    // The list is given the address of each key, so the vector must not reallocate while it is
    // filled.
    keys.reserve(100);
    KeyList list;
    for (int i = 0; i < 100; ++i) {
        keys.emplace_back(Vector(i, i * i, -i), i * 10.0, i % 4 == 0 ? 1 : 0);
        list.push(&keys.back());
    }
    keyVector channel;
    channel.setKeys(list);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(channel.evaluate(t));
        t += 0.37;
        // The last key is built with 99 * 10.0 = 990, so t starts over once it passes that key.
        if (t > 990) t = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineEvaluate);

void BM_ParticleSceneRender(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    std::vector<Vector> sources;
    // As with the keys above, addPoint gets addresses into this vector, and growth would leave
    // them dangling.
    sources.reserve(points);
    ParticleSystem system(nullptr, 0.1, 0.1);
    for (int i = 0; i < points; ++i) {
        // Point 12345 lands at (45, 23, 4); x and y repeat after 10000 points, so the larger run
        // stacks five layers.
        sources.emplace_back(i % 100, (i / 100) % 100, i % 7);
        system.addPoint(&sources.back());
    }
    system.rotation.setValue(Vector(0.1, 0.2, 0.3));
    Scene scene;
    scene.addObject(&system);
    scene.setCameraPosition(0, 0, -200);
    NullDriver driver;
    double t = 0;
    for (auto _ : state) {
        // The null bitmap is never touched by NullDriver, whose drawSprite ignores that argument.
        scene.render(nullptr, &driver, t);
        t += 0.02;
    }
    // Counting points rather than frames makes the two sizes comparable per point.
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_ParticleSceneRender)->Arg(1000)->Arg(50000);

}  // namespace

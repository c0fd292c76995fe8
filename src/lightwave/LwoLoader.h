#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lightwave/LightwaveObject.h"

class meshSurfaceObject;

// Reads LWOB object files and turns them into meshes. One loader may be used for many files:
// each load replaces the object held from the one before.
class LwoLoader {
public:
    // Reads and parses the file; true when the whole file was read. A file that cannot be
    // opened leaves an empty object.
    bool load(const char* path);
    // The same from bytes already in memory; name is what messages call them. quiet with no
    // bytes makes an empty object without a word (its reason was told already).
    bool loadFromMemory(const uint8_t* data, size_t size, const char* name, bool quiet = false);

    // The object of the last load (never null after a load), still owned by the loader.
    LightwaveObject* object() { return object_.get(); }

    // Builds a mesh from the object of the last load and deletes that object.
    meshSurfaceObject* createMesh();

private:
    bool parsed(const uint8_t* data, size_t size);
    std::unique_ptr<LightwaveObject> object_;
};

#include "lightwave/MeshSurfaceObject.h"

#include <cstdio>

#include "core/ConsoleKey.h"

meshSurfaceObject::meshSurfaceObject() : currentRecord(&ownRecord_) {}

meshSurfaceObject::~meshSurfaceObject() {
    std::printf("about to execute meshSurfaceObject destructor \n");
    std::fflush(stdout);  // the line must be on screen while the pause waits
    waitConsoleKey();
}

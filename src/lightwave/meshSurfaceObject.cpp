/*
 * Starts each object on its own record and announces its destruction.
 */
#include "lightwave/meshSurfaceObject.h"

#include <cstdio>

#include "runtime/ConsoleKey.h"

// This initial pointer is valid only while the object lives.
meshSurfaceObject::meshSurfaceObject() : currentRecord(&ownRecord_) {}

meshSurfaceObject::~meshSurfaceObject() {
    std::printf("about to execute meshSurfaceObject destructor \n");
    waitConsoleKey();
}

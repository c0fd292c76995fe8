/*
 * Traces the end of a keyframed object, before its channels are destroyed.
 */
#include "engine/SceneObject.h"
#include <cstdio>

KeyframedObject::~KeyframedObject() { std::printf("deallocated TCB list \n"); }

/*
 * Turns SDL's current error text into an exception, so call these before another SDL call can
 * replace that text.
 */
#include "platform/PtcError.h"

#include <SDL.h>

#include <cstdio>

namespace ptc {

void DynamicError::report() const { std::fprintf(stderr, "display error: %s\n", message_.c_str()); }

DynamicError sdlError(const char* operation) {
    return DynamicError(std::string(operation) + ": " + SDL_GetError());
}

void throwSdlError(const char* operation) { throw sdlError(operation); }

}  // namespace ptc

#include "platform/PtcError.h"

#include <SDL.h>

#include <cstdio>

namespace ptc {

void DynamicError::report() const {
    std::fprintf(stderr, "display error: %s\n", message_.c_str());
}

void throwSdlError(const char* operation) {
    throw DynamicError(std::string(operation) + ": " + SDL_GetError());
}

}  // namespace ptc

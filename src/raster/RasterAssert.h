#pragma once

// The fillers trust their callers: every vertex at z >= 4, textures of at least 256 x 256,
// targets of the driver's size. Release builds keep that contract unchecked, as the hot path
// wants; debug and sanitizer builds (NDEBUG undefined) check it at every draw slot's entry, so
// a caller that breaks it stops at once with the condition named instead of writing outside a
// buffer.
#ifdef NDEBUG
// sizeof keeps the condition compiled (and its variables used) without evaluating it.
#define VT_ASSERT(condition, what) ((void)sizeof((condition) ? 1 : 0))
#else
#include <cstdio>
#include <cstdlib>
#define VT_ASSERT(condition, what)                                                                       \
    ((condition) ? (void)0                                                                               \
                 : (std::fprintf(stderr, "%s:%d: raster contract broken: %s (%s)\n", __FILE__, __LINE__, \
                                 what, #condition),                                                      \
                    std::abort()))
#endif

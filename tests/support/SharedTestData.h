#pragma once
#include <gtest/gtest.h>

#include <filesystem>

// The shared real-world files (pictures, objects, scenes and modules made by other programs) lie
// beside the checkout at VT_SHARED_TESTDATA; a clone on its own has none. A test on them starts
// with VT_NEEDS_SHARED_TESTDATA(), which skips it with one line saying where they are expected.
inline bool sharedTestDataPresent() { return std::filesystem::is_directory(VT_SHARED_TESTDATA); }

#define VT_NEEDS_SHARED_TESTDATA()                                                       \
    do {                                                                                 \
        if (!sharedTestDataPresent())                                                    \
            GTEST_SKIP() << "the shared test files are expected in " VT_SHARED_TESTDATA; \
    } while (0)

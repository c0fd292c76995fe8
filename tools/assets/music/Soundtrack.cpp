#include "assets/music/Soundtrack.h"

#include <cstdio>

// First cut: the entry point links; the module and scripts follow in the next commits.
bool writeSoundtrack(const std::string& outDir)
{
    std::fprintf(stderr, "vellatrox-assets: soundtrack for %s is not written yet\n", outDir.c_str());
    return false;
}

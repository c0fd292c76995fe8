#pragma once
#include <string>

// Writes the soundtrack and the show's timing into the data tree rooted at outDir:
// "music/demotune18.xm", "gurka.tsc", "part2/part2.snc" and "part3/Sync.snc".
// Returns false (after printing why on standard error) when a file cannot be written.
bool writeSoundtrack(const std::string& outDir);

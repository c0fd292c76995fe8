#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The show names its data files the way they were written on a system with '\' as separator
// and no letter case in file names ("part5\burk.lwo", "Part6/particle.jpg"). Every data file is
// opened through these functions: '\' becomes '/', and when the exact path does not exist each
// component is matched against the directory's entries without regard to letter case.

// The most bytes a data file of each kind may hold. The largest file the show has is a few
// megabytes; these leave room for far larger ones while keeping a device or a runaway file from
// filling memory.
constexpr std::size_t kMaxPictureFileBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxObjectFileBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxSceneFileBytes = std::size_t(16) << 20;
constexpr std::size_t kMaxMusicFileBytes = std::size_t(64) << 20;
// A sync script with an event on every position of its table is about 4 MB.
constexpr std::size_t kMaxScriptFileBytes = std::size_t(8) << 20;

// The path to open for a data file name: the exact path when it exists, otherwise the first
// case-insensitive match, otherwise the name with separators mapped (so errors still name it).
std::string resolveDataPath(const char* name);

// fopen of resolveDataPath(name) for a regular file only: null for a folder (errno EISDIR)
// and for a FIFO, device or socket (errno ENXIO), which could block or never end.
std::FILE* openDataFile(const char* name, const char* mode);

// Reads the whole data file, a regular file opened as openDataFile opens it, into bytes; the
// file is read in chunks, so the stream and not a seek decides the length. False, with bytes
// empty and the reason in *error when given ("it is a FIFO, not a file", "it is larger than
// ... bytes", the system's reason), when it cannot be opened or read or holds more than
// maxBytes. errno then tells why: ENOENT for a file that is not there (which some readers take
// quietly), EISDIR or ENXIO for what is not a regular file, EFBIG for one too large.
bool readDataFile(const char* name, std::vector<unsigned char>& bytes, std::string* error,
                  std::size_t maxBytes);

// True when a data name that one data file gives for another (a scene's object, an object's
// texture) stays inside the data folder: not absolute, and no ".." climbs above its start.
// Names are taken relative to the data folder, which is the current folder while the show runs.
bool staysInsideDataFolder(const char* name);

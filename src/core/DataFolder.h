#pragma once
#include <string>

// Where a program finds the show's data tree, in this order: the folder it was given (--data),
// else the folder named by VELLATROX_DATA, else the current folder when it holds marker (a file
// every data tree has), else the data folder of the installed package: first the one beside
// the running program (PREFIX/share/vellatrox/data for PREFIX/bin), then the one of the prefix
// the program was built for. The programs then run in that folder, so the show's relative data
// names open as written.
//
// Returns true with the folder; false with a reason when a folder that was asked for does not
// exist or none of them holds the data.
bool findDataFolder(const char* given, const char* marker, std::string& folder, std::string& error);

// The data folder of an installed package (set at build time from the install prefix).
// (For tests: the lookup below uses the same build-time path directly.)
const char* installedDataFolder();

#pragma once
#include <string>
#include <vector>

// The data files found missing or damaged while a show loads.
//
// A reader that finds a file it needs unreadable, or not what it should be, reports it here
// instead of printing on its own: the report goes to standard error as "FILE: what is wrong"
// (the same report about the same file is not repeated) and the file is remembered. The
// readers still go on as their behaviour says (an empty object, a picture left black, a part
// without events); it is the program that decides, once a load step is over, that a show with
// holes in it does not play and ends with a failure status (runtime/DemoRunner). Nothing here
// ends anything.

// Reports a damaged file; printf-style description of what is wrong, without a line feed.
void reportDamagedData(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// True when a file was reported since the last clearDataDamage().
bool dataDamaged();
// The files reported since the last clear, each once, in the order of their first report.
// (Read by the tests; the program names the files as they are reported.)
const std::vector<std::string>& damagedDataFiles();
// Forgets the files reported and the reports printed: a new load begins.
void clearDataDamage();

// "gurka.tsc" for one file, "3 files (a.pcx, b.lwo, gurka.tsc)" for more: the files as a
// closing message names them.
std::string describeDamagedData();

// While one lives, reports are kept in `reports` ("FILE: what", in order) instead of being
// printed: a tool that prints them in its own words (the inspector) collects them so. The
// files are remembered as usual. Captures do not nest.
class DataDamageCapture {
public:
    DataDamageCapture();
    ~DataDamageCapture();
    DataDamageCapture(const DataDamageCapture&) = delete;
    DataDamageCapture& operator=(const DataDamageCapture&) = delete;

    std::vector<std::string> reports;
};

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the inspector says about one file: "key: value" lines, or an error.
class Report {
public:
    void line(const std::string& key, const std::string& value) { text += key + ": " + value + "\n"; }
    void line(const std::string& key, long long value) { line(key, std::to_string(value)); }
    bool fail(const std::string& why) {
        error = why;
        return false;
    }
    std::string text;
    std::string error;
};

// One inspector per kind of data file. Each reads the file with the program's own loader and
// returns false (with report.error set) when that loader cannot read it. What a loader finds
// damaged it reports as the show's loaders do (core/DataDamage.h); the caller collects that.
bool inspectLwo(const char* path, Report& report);
bool inspectLws(const char* path, Report& report);
bool inspectPicture(const char* path, const std::vector<uint8_t>& bytes, const char* pngOut, Report& report);
bool inspectModule(const char* path, const std::vector<uint8_t>& bytes, Report& report);
bool inspectScript(const char* path, const std::vector<uint8_t>& bytes, Report& report);

// The loaders print their trace lines on standard output, which is the report's channel:
// while one of these lives, standard output goes nowhere. The inspectors run inside one.
class QuietStdout {
public:
    QuietStdout();
    ~QuietStdout();

private:
    int saved_;
};

/*
 * Keeps one process-wide record of damaged data, which reports fill and the query functions read.
 * A report is formatted, its file noted, and its text dropped if seen before; otherwise it goes to
 * the registered capture or standard error. Clearing forgets files and texts but leaves the
 * capture registered.
 */
#include "core/DataDamage.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_set>

namespace {

// A fuzzer or a long test run reports without end; past these counts reports are still printed
// and the damage still noted, but no longer remembered one by one.
constexpr std::size_t kMaxRemembered = 1024;
constexpr std::size_t kMaxNamedFiles = 64;

struct Damage {
    std::vector<std::string> files;
    std::unordered_set<std::string> fileSet;
    std::unordered_set<std::string> printed;
    bool any = false;
    DataDamageCapture* capture = nullptr;
};

Damage& damage() {
    static Damage d;
    return d;
}

}  // namespace

void reportDamagedData(const char* file, const char* format, ...) {
    Damage& d = damage();
    const std::string name = file ? file : "(unnamed data)";
    char what[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    const std::string report = name + ": " + what;

    d.any = true;
    // The size test comes first, so after 64 names neither container grows and later files go
    // unlisted.
    if (d.files.size() < kMaxNamedFiles && d.fileSet.insert(name).second) d.files.push_back(name);
    if (d.printed.count(report)) return;
    // Once 1024 texts are held a new one is not stored, so its repeats are issued again.
    if (d.printed.size() < kMaxRemembered) d.printed.insert(report);
    if (d.capture) d.capture->reports.push_back(report);
    else std::fprintf(stderr, "%s\n", report.c_str());
}

bool dataDamaged() { return damage().any; }

const std::vector<std::string>& damagedDataFiles() { return damage().files; }

void clearDataDamage() {
    Damage& d = damage();
    d.files.clear();
    d.fileSet.clear();
    d.printed.clear();
    d.any = false;
}

std::string describeDamagedData() {
    const std::vector<std::string>& files = damage().files;
    if (files.size() == 1) return files[0];
    // With no files this gives "0 files ()".
    std::string text = std::to_string(files.size()) + " files (";
    for (std::size_t i = 0; i < files.size(); ++i) text += (i ? ", " : "") + files[i];
    return text + ")";
}

DataDamageCapture::DataDamageCapture() { damage().capture = this; }

DataDamageCapture::~DataDamageCapture() {
    // A capture replaced by a newer one must not unregister it.
    if (damage().capture == this) damage().capture = nullptr;
}

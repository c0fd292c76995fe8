#include "script/TimeScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/DataPath.h"
#include "script/ScriptText.h"

void TimeScript::load(const char* path) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxScriptFileBytes)) {
        // A missing file reads like a file with the wrong magic; one that is there but cannot
        // be read (a FIFO, a device, a runaway size) is worth a line.
        if (errno != ENOENT) std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        count_ = 0;
        return;
    }
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path);
}

namespace {

// The time a line gives, or 0 with a message when it lies outside the show's range.
float checkedTime(const char* line, const char* name, int entry, const char* which) {
    const float t = parseScriptFloat(line);
    if (std::isfinite(t) && t >= 0.0f && double(t) <= TimeScript::kMaxSeconds) return t;
    std::fprintf(stderr, "%s: entry %d: %s time \"%s\" is outside 0 to %.0f s; read as 0\n", name, entry,
                 which, line, TimeScript::kMaxSeconds);
    return 0.0f;
}

}  // namespace

void TimeScript::parse(const char* text, std::size_t n, const char* name) {
    count_ = 0;
    TextLines lines(text, n);
    const char* magic = lines.next();
    if (!magic || !equalsNoCase(magic, "ZMV TIMESCRIPT")) return;
    const char* countLine = lines.next();
    if (!countLine) return;

    // The list has room for kMaxEntries; a larger count reads that many, a negative one none.
    int wanted = parseScriptInt(countLine);
    if (wanted > kMaxEntries) wanted = kMaxEntries;
    for (int i = 0; i < wanted; ++i) {
        // Each line is parsed before the next is read: the reader reuses one line buffer.
        const char* startLine = lines.next();
        if (!startLine) return;  // a file that ends early keeps only its complete entries
        const float start = checkedTime(startLine, name, i, "start");
        const char* endLine = lines.next();
        if (!endLine) return;
        entries_[count_].start = start;
        entries_[count_].end = checkedTime(endLine, name, i, "end");
        ++count_;
    }
}

float TimeScript::startTime(int i) const { return i >= 0 && i < count_ ? entries_[i].start : 0.0f; }

float TimeScript::endTime(int i) const { return i >= 0 && i < count_ ? entries_[i].end : 0.0f; }

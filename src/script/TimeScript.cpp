#include "script/TimeScript.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/DataDamage.h"
#include "core/DataPath.h"
#include "script/ScriptText.h"

void TimeScript::load(const char* path) {
    count_ = 0;
    damaged_ = true;  // until the text is read
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxScriptFileBytes)) {
        // Reads like a file with the wrong magic (no entries), but the show cannot be timed
        // without it: missing or not, it is reported.
        reportDamagedData(path, "cannot read the time script: %s", error.c_str());
        return;
    }
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path);
}

float TimeScript::checkedTime(const char* line, const char* name, int entry, const char* which) {
    const float t = parseScriptFloat(line);
    if (std::isfinite(t) && t >= 0.0f && double(t) <= kMaxSeconds) return t;
    damaged_ = true;
    reportDamagedData(name, "entry %d: %s time \"%s\" is outside 0 to %.0f s; read as 0", entry, which, line,
                      kMaxSeconds);
    return 0.0f;
}

void TimeScript::parse(const char* text, std::size_t n, const char* name) {
    count_ = 0;
    damaged_ = true;  // until proved whole
    TextLines lines(text, n);
    const char* magic = lines.next();
    if (!magic) {
        reportDamagedData(name, "the time script is empty");
        return;
    }
    if (!equalsNoCase(magic, "ZMV TIMESCRIPT")) {
        reportDamagedData(name, "not a time script: the first line is not \"ZMV TIMESCRIPT\"");
        return;
    }
    const char* countLine = lines.next();
    if (!countLine) {
        reportDamagedData(name, "the time script ends after its first line, before the number of entries");
        return;
    }

    // The list has room for kMaxEntries; a larger count reads that many, a negative one none.
    int wanted = parseScriptInt(countLine);
    if (wanted <= 0) {
        reportDamagedData(name, "the count line \"%s\" gives no entries", countLine);
        return;
    }
    const int declared = wanted;
    if (wanted > kMaxEntries) {
        reportDamagedData(name, "it declares %d entries, more than the %d a time script holds; the first %d are read",
                          wanted, kMaxEntries, kMaxEntries);
        wanted = kMaxEntries;
    } else {
        damaged_ = false;  // so far: a time out of range sets it again
    }
    for (int i = 0; i < wanted; ++i) {
        // Each line is parsed before the next is read: the reader reuses one line buffer.
        const char* startLine = lines.next();
        const float start = startLine ? checkedTime(startLine, name, i, "start") : 0.0f;
        const char* endLine = startLine ? lines.next() : nullptr;
        if (!endLine) {
            // A file that ends early keeps only its complete entries.
            damaged_ = true;
            reportDamagedData(name, "the file ends after %d of its %d entries", count_, declared);
            return;
        }
        entries_[count_].start = start;
        entries_[count_].end = checkedTime(endLine, name, i, "end");
        ++count_;
    }
}

float TimeScript::startTime(int i) const { return i >= 0 && i < count_ ? entries_[i].start : 0.0f; }

float TimeScript::endTime(int i) const { return i >= 0 && i < count_ ? entries_[i].end : 0.0f; }

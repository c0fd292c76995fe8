#include "script/TimeScript.h"

#include <vector>

#include "core/DataPath.h"
#include "script/ScriptText.h"

void TimeScript::load(const char* path) {
    std::vector<unsigned char> bytes;
    if (!readDataFile(path, bytes)) {
        count_ = 0;  // reads like a file with the wrong magic
        return;
    }
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TimeScript::parse(const char* text, std::size_t n) {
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
        const float start = parseScriptFloat(startLine);
        const char* endLine = lines.next();
        if (!endLine) return;
        entries_[count_].start = start;
        entries_[count_].end = parseScriptFloat(endLine);
        ++count_;
    }
}

float TimeScript::startTime(int i) const { return i >= 0 && i < count_ ? entries_[i].start : 0.0f; }

float TimeScript::endTime(int i) const { return i >= 0 && i < count_ ? entries_[i].end : 0.0f; }

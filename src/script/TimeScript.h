#pragma once
#include <cstddef>

// The show's timetable: for each part in show order, its start and end in seconds of show
// time. Read from a text file whose first line is the magic "ZMV TIMESCRIPT", then the number
// of entries, then two lines (start, end) per entry.
class TimeScript {
public:
    static constexpr int kMaxEntries = 32;
    // Show time runs from 0 to at most ten hours; a time outside that (or not finite) is a
    // damaged file, and is read as 0 like a line that holds no number.
    static constexpr double kMaxSeconds = 36000.0;

    TimeScript() = default;

    // Reads the file through the data path. A file that cannot be read, or one whose first
    // line is wrong, gives no entries. Whatever keeps the file from timing the show (no file,
    // no magic, no count, a file that ends before its entries do, a time out of range) is
    // reported as damaged data (core/DataDamage.h), naming the file.
    void load(const char* path);
    // The same reading from text already in memory (n bytes, need not be NUL-terminated);
    // name is the file named in reports.
    void parse(const char* text, std::size_t n, const char* name = "time script");

    int entryCount() const { return count_; }
    // True when the last load or parse reported the file (it may still have given entries).
    bool damaged() const { return damaged_; }
    // Entry i for 0 <= i < entryCount(); 0.0 outside that range.
    float startTime(int i) const;
    float endTime(int i) const;

private:
    struct Entry {
        float start;
        float end;
    };
    // The time a line gives, or 0 with a report when it lies outside the show's range.
    float checkedTime(const char* line, const char* name, int entry, const char* which);

    Entry entries_[kMaxEntries] = {};
    int count_ = 0;
    bool damaged_ = false;
};

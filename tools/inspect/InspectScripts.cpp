/*
 * Reports the contents of a sync script or a time script, told apart by the file's first line.
 * Each kind is parsed from the whole text by its own class, ActionTable or TimeScript, and the
 * report is then read back from the parsed object rather than from the text. A sync script needs
 * an extra pass beforehand to collect its action names.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "script/ActionTable.h"
#include "script/LineTokenizer.h"
#include "script/ScriptText.h"
#include "script/TimeScript.h"

namespace {

bool syncScript(const char* path, const char* text, size_t size, Report& report) {
    // The table resolves names while it reads, so register every name the file uses first.
    // The table keeps the pointers: names outlives it.
    std::vector<std::string> names;
    TextLines lines(text, size);
    // Skips the first line, which inspectScript has already matched.
    lines.next();
    while (const char* line = lines.next()) {
        LineTokenizer words(line);
        words.nextToken();
        words.nextToken();
        std::string name = words.nextToken();
        if (name.empty()) continue;
        bool known = false;
        // Compared without regard to case, so the first spelling met is the one registered and
        // reported.
        for (const std::string& n : names) known = known || equalsNoCase(n.c_str(), name.c_str());
        if (!known && names.size() < size_t(ActionTable::kMaxActions)) names.push_back(name);
    }
    ActionTable table;
    // The index in names becomes the action number, which is how lookup's result leads back to a
    // name below. names must not grow from here on: that could move the strings whose pointers the
    // table keeps.
    for (size_t i = 0; i < names.size(); ++i) table.setActionName(int(i), names[i].c_str());
    table.parse(text, size, path);

    std::vector<std::string> events;
    // Walks the whole grid, so events come out by order and then row, whatever their sequence in
    // the file. They are gathered first because their count is printed ahead of them.
    for (int order = 0; order < ActionTable::kOrders; ++order)
        for (int row = 0; row < ActionTable::kRows; ++row) {
            int action = table.lookup(order, row);
            if (action >= 0 && size_t(action) < names.size())
                events.push_back("order=" + std::to_string(order) + " row=" + std::to_string(row) +
                                 " action=" + names[size_t(action)]);
        }
    report.line("format", "syncscript");
    report.line("events", long(events.size()));
    for (size_t i = 0; i < events.size(); ++i) report.line("event[" + std::to_string(i) + "]", events[i]);
    return true;
}

bool timeScript(const char* path, const char* text, size_t size, Report& report) {
    TimeScript script;
    script.parse(text, size, path);
    report.line("format", "timescript");
    report.line("entries", script.entryCount());
    for (int i = 0; i < script.entryCount(); ++i) {
        char value[64];
        // %g keeps six significant digits: 1234.5678 is reported as 1234.57.
        std::snprintf(value, sizeof value, "start=%g end=%g", script.startTime(i), script.endTime(i));
        report.line("entry[" + std::to_string(i) + "]", value);
    }
    return true;
}

}  // namespace

bool inspectScript(const char* path, const std::vector<uint8_t>& bytes, Report& report) {
    const char* text = reinterpret_cast<const char*>(bytes.data());
    TextLines lines(text, bytes.size());
    // Checked for null before each comparison, so text that yields no line ends in the error
    // below.
    const char* magic = lines.next();
    if (magic && equalsNoCase(magic, "ZMV SYNCSCRIPT")) return syncScript(path, text, bytes.size(), report);
    if (magic && equalsNoCase(magic, "ZMV TIMESCRIPT")) return timeScript(path, text, bytes.size(), report);
    return report.fail("not a time or sync script");
}

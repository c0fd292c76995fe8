/*
 * Turns a sync script into a fixed grid of action indexes, one per music position, and answers
 * lookups from that grid. Action names go into numbered slots first; load then fetches the bytes
 * and hands them to parse, which checks the magic line, resolves each event's name to its slot and
 * stores the slot number. Since the grid holds numbers, a name registered after parsing has no
 * effect on lines already read.
 */
#include "script/ActionTable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataDamage.h"
#include "core/DataPath.h"
#include "script/LineTokenizer.h"
#include "script/ScriptText.h"

ActionTable::ActionTable() {
    std::printf(" actiontable constructor gets called \n");
    // Filling by bytes works because each entry is one byte wide.
    std::memset(positions_, 0xFF, sizeof positions_);  // every position: -1, no action
}

void ActionTable::setActionName(int index, const char* name) {
    std::printf("trying to set action name \n");
    if (index >= 0 && index < kMaxActions) names_[index] = name;
    std::printf("set action name \n");
}

int ActionTable::findAction(const char* name) {
    std::printf("trying to match string%snow\n", name ? name : "");
    if (!name) return -1;
    for (int i = 0; i < kMaxActions; ++i) {
        // Slots may be registered with gaps, so an empty one is skipped and the search goes on.
        if (names_[i] && equalsNoCase(names_[i], name)) return i;
    }
    return -1;
}

static bool insideTable(int order, int row) {
    return order >= 0 && order < ActionTable::kOrders && row >= 0 && row < ActionTable::kRows;
}

void ActionTable::setAction(int order, int row, int action) {
    // Rows of one order lie together: order 2, row 5 is entry 2 * 256 + 5 = 517. Slot numbers 0 to
    // 31 fit the signed byte, and -1 is stored as 0xFF and reads back as -1.
    if (insideTable(order, row)) positions_[order * kRows + row] = static_cast<int8_t>(action & 0xFF);
}

int ActionTable::lookup(int order, int row) const {
    return insideTable(order, row) ? positions_[order * kRows + row] : -1;
}

void ActionTable::load(const char* path) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxScriptFileBytes)) {
        // The part gets no events: its show would go on without them.
        reportDamagedData(path, "cannot read the sync script: %s", error.c_str());
        return;
    }
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path);
}

namespace {

// An order or a row as the show's scripts write them: an optional sign and decimal digits.
// The reader takes any text (reading stops at the first non-digit); this tells a damaged one.
bool isScriptInteger(const std::string& word) {
    // A sign is skipped only when something follows it: "-5" is checked from the 5, while a lone
    // "-" fails the digit test.
    std::size_t i = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (i == word.size()) return false;
    for (; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9') return false;
    return true;
}

}  // namespace

// The grid is not cleared first, so a second script is laid over the events of the one before.
void ActionTable::parse(const char* text, std::size_t n, const char* name) {
    TextLines lines(text, n);
    const char* magic = lines.next();
    if (!magic || !equalsNoCase(magic, "ZMV SYNCSCRIPT")) {
        reportDamagedData(name, magic ? "not a sync script: the first line is not \"ZMV SYNCSCRIPT\""
                                      : "the sync script is empty");
        return;
    }
    std::printf("header was ok! \n");

    int lineNumber = 1;
    while (const char* line = lines.next()) {
        ++lineNumber;
        std::printf("about to print string from file \n");
        std::printf("%s\n", line);
        LineTokenizer words(line);
        const std::string orderWord = words.nextToken();
        const std::string rowWord = words.nextToken();
        const std::string action = words.nextToken();
        if (action.empty()) {
            // Fewer than three words: not an event. A blank line is only a blank line.
            if (!orderWord.empty())
                reportDamagedData(name, "line %d: \"%s\" is not an event (order, row and action name)", lineNumber,
                                  line);
            continue;
        }
        const int order = parseScriptInt(orderWord.c_str());
        const int row = parseScriptInt(rowWord.c_str());
        // A report does not skip the line: "3x 10 name" is reported, yet its event is stored at
        // order 3, row 10. The name is checked separately, so one line can give two reports.
        if (!isScriptInteger(orderWord) || !isScriptInteger(rowWord))
            reportDamagedData(name, "line %d: \"%s\": the order and the row must be whole numbers", lineNumber,
                              line);
        else if (!insideTable(order, row))
            reportDamagedData(name, "line %d: order %d, row %d lies outside the table (orders 0-%d, rows 0-%d)",
                              lineNumber, order, row, kOrders - 1, kRows - 1);
        // An unknown name gives -1, which clears the position: later lines win.
        const int found = findAction(action.c_str());
        if (found < 0) reportDamagedData(name, "line %d: the part has no action named \"%s\"", lineNumber, action.c_str());
        setAction(order, row, found);
        // Reads the entry back, so a position outside the table prints -1 even when the name is
        // known.
        std::printf("action is %i \n", lookup(order, row));
    }
}

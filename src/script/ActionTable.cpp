/*
 * Turns a sync script into a flat array indexed by music position. load passes the file's bytes to
 * parse, which checks the first line, then splits each later line into words, resolves the name
 * through findAction and stores the index with setAction. lookup reads the same array under the
 * same bounds check.
 */
#include "script/ActionTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataPath.h"
#include "script/LineTokenizer.h"
#include "script/ScriptText.h"

ActionTable::ActionTable() {
    std::printf(" actiontable constructor gets called \n");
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
        // Slots without a registered name are null and must be skipped before comparing.
        if (names_[i] && equalsNoCase(names_[i], name)) return i;
    }
    return -1;
}

static bool insideTable(int order, int row) {
    return order >= 0 && order < ActionTable::kOrders && row >= 0 && row < ActionTable::kRows;
}

void ActionTable::setAction(int order, int row, int action) {
    // Order 2, row 5 lands at 2 * 256 + 5 = 517. An action of -1 is masked to 255 and reads back
    // as -1.
    if (insideTable(order, row)) positions_[order * kRows + row] = static_cast<int8_t>(action & 0xFF);
}

int ActionTable::lookup(int order, int row) const {
    return insideTable(order, row) ? positions_[order * kRows + row] : -1;
}

void ActionTable::load(const char* path) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxScriptFileBytes)) {
        // The part simply gets no events; a file that is there but unreadable is named.
        if (errno != ENOENT) std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return;
    }
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void ActionTable::parse(const char* text, std::size_t n) {
    TextLines lines(text, n);
    const char* magic = lines.next();
    // Returning here, before any setAction, leaves the existing positions untouched.
    if (!magic || !equalsNoCase(magic, "ZMV SYNCSCRIPT")) return;
    std::printf("header was ok! \n");

    while (const char* line = lines.next()) {
        std::printf("about to print string from file \n");
        std::printf("%s\n", line);
        LineTokenizer words(line);
        // The words are copies, taken in file order; anything after the third is ignored.
        const std::string orderWord = words.nextToken();
        const std::string rowWord = words.nextToken();
        const std::string name = words.nextToken();
        if (name.empty()) continue;  // fewer than three words: not an event
        // A word that is not a number reads as 0, so "x 4 name" addresses order 0, row 4.
        const int order = parseScriptInt(orderWord.c_str());
        const int row = parseScriptInt(rowWord.c_str());
        // An unknown name gives -1, which clears the position: later lines win.
        setAction(order, row, findAction(name.c_str()));
        std::printf("action is %i \n", lookup(order, row));
    }
}

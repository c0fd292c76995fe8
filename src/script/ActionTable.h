#pragma once
#include <cstddef>
#include <cstdint>

// A part's music-synchronised events: up to 32 named actions, and for every music position
// (pattern order 0..63, row 0..255) the action to fire there, or -1 for none. Filled from a
// sync script whose first line is the magic "ZMV SYNCSCRIPT" and whose other lines each hold
// "order row actionname".
class ActionTable {
public:
    static constexpr int kMaxActions = 32;
    static constexpr int kOrders = 64;
    static constexpr int kRows = 256;

    ActionTable();

    // Registers an action name. The pointer is kept, not copied: parts pass string literals.
    void setActionName(int index, const char* name);
    // The lowest index whose name equals name without regard to letter case, or -1.
    int findAction(const char* name);
    // Stores action's low byte at (order, row); positions outside the table are ignored.
    void setAction(int order, int row, int action);
    // The action at (order, row), or -1 for none or for a position outside the table.
    int lookup(int order, int row) const;
    // The name registered for an action, or null for an index without one.
    const char* actionName(int index) const { return index >= 0 && index < kMaxActions ? names_[index] : nullptr; }

    // Reads a sync script through the data path. Names are resolved while loading, so every
    // action name must be registered first. A file that cannot be read or has a wrong first
    // line leaves the table as it was. What the part would lose by the file (no file, no
    // magic, a line that is not an event, a number that is not one, a position outside the
    // table, a name the part does not know) is reported as damaged data (core/DataDamage.h),
    // naming the file and the line; the reading goes on as before.
    void load(const char* path);
    // The same reading from text already in memory (n bytes, need not be NUL-terminated);
    // name is the file named in reports.
    void parse(const char* text, std::size_t n, const char* name = "sync script");

private:
    const char* names_[kMaxActions] = {};
    int8_t positions_[kOrders * kRows];
};

#include "FuzzTargets.h"
#include "script/ActionTable.h"
#include "script/TimeScript.h"

// The whole input is the time script's text.
int fuzzTimeScript(const uint8_t* data, size_t size) {
    TimeScript script;
    script.parse(reinterpret_cast<const char*>(data), size);
    // Every entry the reader claims must be readable.
    volatile float sum = 0.0f;
    for (int i = 0; i < script.entryCount(); ++i) sum = sum + script.startTime(i) + script.endTime(i);
    return 0;
}

// The whole input is a sync script's text, read with the action names of the show's sync
// scripts registered (and one slot past the last name left empty, as parts leave it).
int fuzzSyncScript(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"CAMERA1", "CAMERA2",    "CAMERA3",
                                         "FLYAWAY", "FLASHWHITE", "BIGGERTORUS"};
    ActionTable table;
    for (int i = 0; i < int(sizeof kNames / sizeof *kNames); ++i) table.setActionName(i, kNames[i]);
    table.parse(reinterpret_cast<const char*>(data), size);
    volatile int seen = 0;
    for (int order = -1; order <= ActionTable::kOrders; ++order) {
        for (int row = -1; row <= ActionTable::kRows; row += 17) seen = seen + table.lookup(order, row);
    }
    return 0;
}

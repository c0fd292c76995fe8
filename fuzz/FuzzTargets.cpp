/*
 * Finds a fuzz target by exact name with a linear scan that stops at the null name, so that entry
 * must stay last.
 */
#include "FuzzTargets.h"

#include <cstring>

const FuzzTarget kFuzzTargets[] = {
    {"pcx", fuzzPcx},
    {"jpeg", fuzzJpeg},
    {"lwo", fuzzLwo},
    {"lws", fuzzLws},
    {"timescript", fuzzTimeScript},
    {"syncscript", fuzzSyncScript},
    {"module", fuzzModule},
    {nullptr, nullptr},
};

const FuzzTarget* findFuzzTarget(const char* name) {
    for (const FuzzTarget* t = kFuzzTargets; t->name; ++t) {
        if (std::strcmp(t->name, name) == 0) return t;
    }
    return nullptr;
}

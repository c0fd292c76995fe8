// vellatrox-replay TARGET FILE...: runs each file once through a fuzz target's reader, without
// libFuzzer, so a crashing input can be replayed under a debugger or any sanitizer build.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzTargets.h"

int main(int argc, char** argv) {
    const FuzzTarget* target = argc >= 3 ? findFuzzTarget(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: vellatrox-replay TARGET FILE...\n  targets:");
        for (const FuzzTarget* t = kFuzzTargets; t->name; ++t) std::fprintf(stderr, " %s", t->name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot open\n", argv[i]);
            return 1;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        target->run(bytes.data(), bytes.size());
        std::fprintf(stderr, "%s: replayed through %s\n", argv[i], target->name);
    }
    return 0;
}

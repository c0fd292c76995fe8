#include "CommandLine.h"

#include <cstdio>
#include <cstring>

#ifndef VT_VERSION
#error "VT_VERSION comes from the project's version in CMake"
#endif

namespace cli {

void resetOptions() {
    optind = 0;  // 0, not 1: glibc then also forgets where it was inside a group of short options
    opterr = 0;
}

std::string optionError(int code, char** argv, const struct option* longOptions) {
    // optopt holds the letter of a short option; for a long one it is 0 (or, for a long option
    // that lacks its value, that option's value code) and the option is the argument getopt
    // stopped at.
    std::string written;
    bool isShort = optopt != 0;
    if (isShort && optind >= 1 && std::strncmp(argv[optind - 1], "--", 2) == 0) {
        // "--help=x": optopt is the value code of the long option, not a letter that was typed.
        std::string name = argv[optind - 1] + 2;
        name = name.substr(0, name.find('='));
        for (const struct option* o = longOptions; o && o->name; ++o)
            if (o->val == optopt && std::strncmp(o->name, name.c_str(), name.size()) == 0) isShort = false;
    }
    if (isShort) {
        written = std::string("-") + char(optopt);
    } else {
        written = argv[optind - 1];
        size_t equals = written.find('=');
        if (equals != std::string::npos) written.resize(equals);
    }
    if (code == ':') return written + " needs a value";
    if (!isShort) {
        // getopt_long accepts unique abbreviations, so a prefix of two names is ambiguous.
        int matches = 0;
        const std::string name = written.substr(2);
        for (const struct option* o = longOptions; o && o->name; ++o)
            matches += std::strncmp(o->name, name.c_str(), name.size()) == 0;
        if (matches > 1 && !name.empty()) return "ambiguous option \"" + written + "\"";
        // A long option given a value it does not take.
        for (const struct option* o = longOptions; o && o->name; ++o)
            if (o->has_arg == no_argument && name == o->name && std::strchr(argv[optind - 1], '='))
                return written + " takes no value";
    }
    return "unknown option \"" + written + "\"";
}

int help(const char* usage) {
    std::fputs(usage, stdout);
    return kOk;
}

int version(const char* program) {
    std::printf("%s %s\n", program, VT_VERSION);
    return kOk;
}

int usageError(const char* program, const std::string& message, const char* usage) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage);
    return kUsageError;
}

int failure(const char* program, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return kFailure;
}

}  // namespace cli

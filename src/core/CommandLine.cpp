#include "core/CommandLine.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef VT_VERSION
#error "VT_VERSION comes from the project's version in CMake"
#endif

namespace cli {

namespace {

constexpr int kHelp = 'h';
constexpr int kVersion = 1000;  // past every option's code (256 + its index)
constexpr int kFirstCode = 256;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

Parser& Parser::flag(const char* name, std::function<void()> seen) {
    options_.push_back({name, Takes::Nothing, nullptr, std::move(seen), nullptr, nullptr});
    return *this;
}

Parser& Parser::value(const char* name, Check seen) {
    options_.push_back({name, Takes::Value, nullptr, nullptr, std::move(seen), nullptr});
    return *this;
}

Parser& Parser::value(const char* name, std::string& into) {
    return value(name, [&into](const char* v) {
        into = v;
        return std::string();
    });
}

Parser& Parser::pair(const char* name, const char* what, CheckTwo seen) {
    options_.push_back({name, Takes::Two, what, nullptr, nullptr, std::move(seen)});
    return *this;
}

Parser& Parser::operands(Check seen) {
    operand_ = std::move(seen);
    return *this;
}

Parser::Outcome Parser::fail(std::string why) {
    mistake_ = std::move(why);
    return Outcome::Mistake;
}

// What getopt_long's '?' stood for, named as it was written. optopt holds the letter of a
// short option; for a long one it is 0, or the code of a long option given a value it does not
// take ("--help=x"), and the option is the argument getopt stopped at.
std::string Parser::unknown(char** argv, const std::vector<struct option>& table) const {
    const char* arg = argv[optind - 1];
    const bool isLong = std::strncmp(arg, "--", 2) == 0;
    if (!isLong) return "unknown option " + quoted(std::string("-") + char(optopt));
    std::string written = arg;
    written.resize(std::min(written.find('='), written.size()));
    const std::string name = written.substr(2);
    std::string matches;
    int count = 0;
    for (const struct option& o : table) {
        if (!o.name) break;
        if (name == o.name && o.has_arg == no_argument) return written + " takes no value";
        if (std::strncmp(o.name, name.c_str(), name.size()) == 0) {
            matches += std::string(count++ ? ", --" : "--") + o.name;
        }
    }
    // getopt_long takes a unique abbreviation; a prefix of several names is ambiguous.
    if (count > 1 && !name.empty()) return "ambiguous option " + quoted(written) + " (" + matches + ")";
    return "unknown option " + quoted(written);
}

Parser::Outcome Parser::parse(int argc, char** argv) {
    mistake_.clear();
    std::vector<struct option> table;
    for (size_t i = 0; i < options_.size(); ++i)
        table.push_back({options_[i].name.c_str(), options_[i].takes == Takes::Nothing ? no_argument : required_argument,
                         nullptr, kFirstCode + int(i)});
    table.push_back({"help", no_argument, nullptr, kHelp});
    table.push_back({"version", no_argument, nullptr, kVersion});
    table.push_back({nullptr, 0, nullptr, 0});

    // getopt keeps its place in globals: 0, not 1, makes glibc forget everything of an earlier
    // parse, even a place inside a group of short options. Its own messages are off: ours
    // name the program and quote alike. "-" returns operands in order, never reordered, so an
    // option may apply to the operand after it; ":" tells a missing value from an unknown one.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, argv, "-:h", table.data(), nullptr);
        if (c == -1) break;
        if (c == kHelp) return Outcome::Help;
        if (c == kVersion) return Outcome::Version;
        if (c == 1) {
            if (!operand_) return fail("unexpected argument " + quoted(optarg));
            std::string why = operand_(optarg);
            if (!why.empty()) return fail(why);
            continue;
        }
        if (c == ':') {
            std::string written = argv[optind - 1];
            written.resize(std::min(written.find('='), written.size()));
            for (const Option& s : options_)
                if (s.takes == Takes::Two && written == "--" + s.name)
                    return fail(written + " needs " + s.what);
            return fail(written + " needs a value");
        }
        if (c < kFirstCode || c >= kFirstCode + int(options_.size())) return fail(unknown(argv, table));

        const Option& option = options_[size_t(c - kFirstCode)];
        const std::string written = "--" + option.name;
        // "--" ends the options wherever it stands; a value that is meant to be "--" is joined
        // with "=".
        if (option.takes != Takes::Nothing && optarg == argv[optind - 1] && std::strcmp(optarg, "--") == 0)
            return fail(written + (option.takes == Takes::Two ? " needs " + std::string(option.what) : " needs a value"));
        std::string why;
        switch (option.takes) {
            case Takes::Nothing: option.flag(); break;
            case Takes::Value: why = option.value(optarg); break;
            case Takes::Two: {
                const char* second = optind < argc ? argv[optind] : nullptr;
                if (!second || std::strcmp(second, "--") == 0) return fail(written + " needs " + option.what);
                if (std::strncmp(second, "--", 2) == 0)
                    return fail(written + " needs " + option.what + ", not the option " + quoted(second) +
                                " (a name that starts with \"--\" can be given as ./" + second + ")");
                ++optind;
                why = option.two(optarg, second);
                break;
            }
        }
        if (!why.empty()) return fail(why);
    }
    for (int i = optind; i < argc; ++i) {  // after "--"
        if (!operand_) return fail("unexpected argument " + quoted(argv[i]));
        std::string why = operand_(argv[i]);
        if (!why.empty()) return fail(why);
    }
    return Outcome::Go;
}

std::string readWhole(const char* option, const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high)
        return std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", got " + quoted(text);
    value = v;
    return "";
}

std::string readSeconds(const char* option, const char* text, double high, double& value) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v < 0.0 || v > high) {
        char bound[32];
        std::snprintf(bound, sizeof bound, "%g", high);
        return std::string(option) + " wants seconds from 0 to " + bound + ", got " + quoted(text);
    }
    value = v;
    return "";
}

int help(const char* program, const char* usage) {
    std::fputs(usage, stdout);
    return finish(program, kOk);
}

int version(const char* program) {
    std::printf("%s %s\n", program, VT_VERSION);
    return finish(program, kOk);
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

int finish(const char* program, int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int err = errno;
    if (flushed && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "%s: standard output: cannot write to it: %s\n", program,
                 err ? std::strerror(err) : "a write failed");
    return status == kOk ? kFailure : status;
}

}  // namespace cli

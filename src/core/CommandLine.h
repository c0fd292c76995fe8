#pragma once
#include <functional>
#include <string>
#include <vector>

struct option;  // <getopt.h>

// The command line of every vellatrox program, read one way over glibc's getopt_long:
//   -h/--help     the usage on standard output, exit status 0
//   --version     "PROGRAM VERSION" on standard output, exit status 0
//   --opt=value and --opt value; a unique abbreviation of a long name stands for it
//   "--" ends the options and is never taken as a value
//   a mistake: "PROGRAM: what is wrong" and the usage on standard error, exit status 2
//   any other failure: "PROGRAM: FILE: reason" on standard error, exit status 1
//   a standard output that cannot be written (a full disk, a closed pipe) is a failure too
// Messages quote what was written in double quotes: unknown option "--bogus".
namespace cli {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// A program's options. Each handler is called as its option is met, in command-line order, and
// returns "" when the value is right or what is wrong with it (the message names the option
// itself). -h/--help and --version are always there; meeting one ends the reading at once, so
// help wins over whatever follows it.
class Parser {
public:
    using Check = std::function<std::string(const char* value)>;
    using CheckTwo = std::function<std::string(const char* first, const char* second)>;

    Parser& flag(const char* name, std::function<void()> seen);
    Parser& value(const char* name, Check seen);
    // An option whose value is kept as it is written.
    Parser& value(const char* name, std::string& into);
    // An option followed by two values ("--still T FILE"); `what` names them for the message
    // when one is missing ("a time and a file name"). The second is the next argument, unless
    // that is "--" or another long option.
    Parser& pair(const char* name, const char* what, CheckTwo seen);
    // Arguments that are not options, in their place among the options, and every one after
    // "--". Without this, each is a mistake ("unexpected argument").
    Parser& operands(Check seen);

    enum class Outcome { Go, Help, Version, Mistake };
    // Reads argv[1..argc) (argv[0] is the program). May be called again on another argv.
    Outcome parse(int argc, char** argv);
    // After Outcome::Mistake: what was wrong, without the program's name.
    const std::string& mistake() const { return mistake_; }

private:
    enum class Takes { Nothing, Value, Two };
    struct Option {
        std::string name;
        Takes takes;
        const char* what;
        std::function<void()> flag;
        Check value;
        CheckTwo two;
    };
    Outcome fail(std::string why);
    std::string unknown(char** argv, const std::vector<struct option>& table) const;

    std::vector<Option> options_;
    Check operand_;
    std::string mistake_;
};

// Readers of the usual kinds of value; each returns "" or what is wrong, naming the option:
//   --fps wants a whole number from 1 to 1000, got "0"
std::string readWhole(const char* option, const char* text, long low, long high, long& value);
//   --from wants seconds from 0 to 36000, got "-1"
std::string readSeconds(const char* option, const char* text, double high, double& value);

// Prints the usage on standard output (for --help); kOk, or kFailure when it could not be
// written.
int help(const char* program, const char* usage);
// Prints "program VT_VERSION" on standard output; kOk, or kFailure as help.
int version(const char* program);
// Prints "program: message" and the usage on standard error; returns kUsageError.
int usageError(const char* program, const std::string& message, const char* usage);
// Prints "program: message" on standard error; returns kFailure.
int failure(const char* program, const std::string& message);
// Flushes standard output before the program ends with status: when what it printed could not
// all be written, says so on standard error and turns a status of 0 into kFailure.
int finish(const char* program, int status);

}  // namespace cli

#pragma once
#include <string>

#include <getopt.h>

// The command-line conventions every vellatrox tool follows, over getopt_long:
//   -h/--help     usage on standard output, exit status 0
//   --version     "PROGRAM VERSION" on standard output, exit status 0
//   --opt=value and --opt value; "--" ends the options
//   a usage error: "PROGRAM: what is wrong" and the usage on standard error, exit status 2
//   any other failure: "PROGRAM: FILE: reason" on standard error, exit status 1
namespace cli {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Prepares getopt_long for a fresh parse of a new argv (several parses may share a process)
// and turns off its own messages: the tools word theirs themselves.
void resetOptions();

// The message for getopt_long's '?' (unknown or ambiguous option) or ':' (missing value),
// naming the option as it was written.
std::string optionError(int code, char** argv, const struct option* longOptions);

// Prints the usage on standard output (for --help); returns kOk.
int help(const char* usage);
// Prints "program VT_VERSION" on standard output; returns kOk.
int version(const char* program);
// Prints "program: message" and the usage on standard error; returns kUsageError.
int usageError(const char* program, const std::string& message, const char* usage);
// Prints "program: message" on standard error; returns kFailure.
int failure(const char* program, const std::string& message);

}  // namespace cli

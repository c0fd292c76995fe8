#pragma once
#include <stdexcept>
#include <string>

// A failure the show cannot go on from (no sound device, an unplayable module, data found
// missing or damaged). Players and the runner print what they must and throw this; program
// entry alone ends the process, with the message on standard error and a non-zero exit status.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

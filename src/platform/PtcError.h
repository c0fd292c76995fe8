#pragma once
#include <exception>
#include <string>

namespace ptc {

// Raised by every console, surface and format operation that fails. It carries the failing
// operation and SDL's own reason; program entry catches it and calls report().
class DynamicError : public std::exception {
public:
    explicit DynamicError(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

    // Makes the error known to the viewer on standard error. It does not end the process:
    // that is program entry's decision.
    void report() const;

private:
    std::string message_;
};

// The error of a failed SDL call: "<operation>: <SDL_GetError()>".
DynamicError sdlError(const char* operation);
// Throws sdlError(operation).
[[noreturn]] void throwSdlError(const char* operation);

}  // namespace ptc

#include "core/StopRequest.h"

#include <csignal>
#include <cstdio>

#include "core/MonotonicTime.h"

namespace {

volatile std::sig_atomic_t requested = 0;
int64_t firstAtSeconds = 0;  // when the noted signal came; written by the handler before requested

// Only async-signal-safe calls here. A signal within kGraceSeconds of the first is the same
// request delivered twice (timeout and service managers signal the process and its group);
// a later one is someone insisting, and gets the default action.
constexpr long kGraceSeconds = 2;

void noteSignal(int signal) {
    const int64_t now = monotonicSeconds();
    if (!requested) {
        firstAtSeconds = now;
        requested = signal;
        return;
    }
    if (now - firstAtSeconds >= kGraceSeconds) {
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        raise(signal);  // delivered, with the default action, once this handler returns
    }
}

void install(int signal) {
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read or write returns with EINTR, so the program gets to its
    // next check.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void installStopHandlers() {
    install(SIGINT);
    install(SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignal() { return requested; }

void requestStop(int signal) { requested = signal; }

const char* StopRequested::name() const {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    static char text[24];
    std::snprintf(text, sizeof text, "signal %d", signal);
    return text;
}

void checkStop() {
    if (const int signal = requested) throw StopRequested{signal};
}

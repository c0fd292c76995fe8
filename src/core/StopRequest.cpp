#include "core/StopRequest.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t requested = 0;

void noteSignal(int signal) { requested = signal; }

void install(int signal) {
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read or write returns with EINTR, so the program gets to its
    // next check. SA_RESETHAND: the second signal takes the default action.
    action.sa_flags = SA_RESETHAND;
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

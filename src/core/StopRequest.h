#pragma once

// SIGINT and SIGTERM ask a running program to stop instead of killing it where it stands: the
// handler only notes the signal, and the program acts on it at its next frame or load step,
// where it can close its display, restore the terminal, finish its outputs and remove its
// temporary files. The exit status is then the shell's for that signal: 130 or 143.
//
// The first signal is noted, and so is the same request delivered again within two seconds;
// a signal after that meets the default action, so a program stuck somewhere that does not
// check can still be ended.

// Installs the handlers (before any library installs its own) and ignores SIGPIPE, so that a
// write to a closed pipe fails with an error the program reports instead of killing it.
void installStopHandlers();

// The signal asked for, or 0.
int stopSignal();

// For tests: as if the signal had arrived (0 clears).
void requestStop(int signal);

// Thrown at a check point once a stop was asked for. Not a std::exception: the handlers that
// report failures do not take it for one.
struct StopRequested {
    int signal;
    // 128 + the signal number, as a shell reports a process the signal ended.
    int exitStatus() const { return 128 + signal; }
    // "SIGINT", "SIGTERM" or "signal N".
    const char* name() const;
};

// Throws StopRequested when a stop was asked for.
void checkStop();

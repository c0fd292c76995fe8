#include "core/ConsoleKey.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

#include "core/StopRequest.h"

int waitConsoleKey(int fd) {
    if (!::isatty(fd)) return -1;

    termios saved;
    if (::tcgetattr(fd, &saved) != 0) return -1;
    termios raw = saved;
    // Without ISIG, Ctrl-C arrives as the byte 3 like any other key instead of killing the
    // process with the terminal still unechoed.
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;  // one byte is a key press
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) return -1;

    unsigned char key = 0;
    ssize_t got;
    do {
        got = ::read(fd, &key, 1);
    } while (got < 0 && errno == EINTR && !stopSignal());  // a stop request ends the wait

    // TCSAFLUSH as well would throw away type-ahead the shell should still see; restore only.
    ::tcsetattr(fd, TCSANOW, &saved);
    return got == 1 ? key : -1;
}

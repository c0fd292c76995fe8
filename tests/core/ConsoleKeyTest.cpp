#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/ConsoleKey.h"
#include "core/StopRequest.h"

namespace {

// A pseudo-terminal pair: what the test writes to the master arrives on the slave as typing.
struct PseudoTerminal {
    int master = -1, slave = -1;
    PseudoTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
};

TEST(ConsoleKey, ReturnsAtOnceWhenInputIsNotATerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);  // an empty pipe: a read would block forever
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(waitConsoleKey(fds[0]), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    ::close(fds[0]);
    ::close(fds[1]);
    int null = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(waitConsoleKey(null), -1);
    ::close(null);
}

TEST(ConsoleKey, ReadsOneKeyWithoutWaitingForALineAndRestoresTheTerminal) {
    PseudoTerminal pty;
    ASSERT_GE(pty.slave, 0) << "no pseudo-terminal available";
    termios before;
    ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);

    // Each key is typed once the wait has switched the line discipline off, as a person
    // would: no line feed follows, so a canonical read would still be waiting, and Ctrl-C is
    // a key, not a signal that would leave the terminal unechoed.
    for (char key : {'q', '\x03'}) {
        std::thread typist([&] {
            auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            termios now;
            while (std::chrono::steady_clock::now() < giveUp && ::tcgetattr(pty.slave, &now) == 0 &&
                   (now.c_lflag & ICANON))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(::write(pty.master, &key, 1), 1);
        });
        int got = waitConsoleKey(pty.slave);
        typist.join();
        EXPECT_EQ(got, key);

        termios after;
        ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
        EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
    }
}

TEST(ConsoleKey, ReturnsWhenTheTerminalIsGone) {
    PseudoTerminal pty;
    ASSERT_GE(pty.slave, 0) << "no pseudo-terminal available";
    ::close(pty.master);  // hang-up: the slave reads end of file or an error, never a key
    pty.master = -1;
    EXPECT_EQ(waitConsoleKey(pty.slave), -1);
}

}  // namespace

// With the stop handlers in place, SIGTERM during the wait ends it (the read is interrupted and
// the stop request noted) and the terminal gets its settings back before the program ends.
TEST(ConsoleKey, AStopRequestEndsTheWaitAndRestoresTheTerminal) {
    PseudoTerminal pty;
    ASSERT_GE(pty.slave, 0) << "no pseudo-terminal available";
    termios before;
    ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
    installStopHandlers();
    const pthread_t waiter = ::pthread_self();
    std::thread signaller([&] {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        termios now;
        while (std::chrono::steady_clock::now() < giveUp && ::tcgetattr(pty.slave, &now) == 0 &&
               (now.c_lflag & ICANON))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::pthread_kill(waiter, SIGTERM);
    });
    const int got = waitConsoleKey(pty.slave);
    signaller.join();
    EXPECT_EQ(got, -1);
    EXPECT_EQ(stopSignal(), SIGTERM);
    requestStop(0);
    termios after;
    ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

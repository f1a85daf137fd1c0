#include "app/signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavenra::app {

namespace {

int wakeFds[2] = {-1, -1};

extern "C" void onQuitSignal(int)
{
    // Only async-signal-safe calls here; the loop does the real work. The interrupted code
    // may be about to read errno: give it back as it was.
    const int savedErrno = errno;
    const char byte = 1;
    // Never blocks: a full pipe already holds a wake-up the loop will see.
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[0], &byte, 1);
    errno = savedErrno;
}

bool nonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

void installQuitSignals(std::function<void()> onSignal)
{
    if (wakeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0)
        return;
    if (!nonBlocking(wakeFds[0]) || !nonBlocking(wakeFds[1]))
        return;
    auto *notifier =
        new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal] {
        char buffer[64];
        while (::read(wakeFds[1], buffer, sizeof buffer) > 0) {
        }
        onSignal();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal (SIGHUP) ends the console like the system's stop: with the quit
    // sequence and the online list saved.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace tavenra::app

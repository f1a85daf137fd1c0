// tavenra-passwd: stores the console's initial login password, hashed, beside the program
// (or in the program folder given with --folder). The password is read from standard input,
// never from the command line, so it does not show in the process list. From a terminal it
// is asked for twice without echo; from a pipe it is one line. Input that is not one line of
// UTF-8 is refused, and nothing is stored then.
#include "base/error.h"
#include "participants/initialpassword.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// Input longer than this is no password.
constexpr qsizetype MaxInput = 4096;

termios savedTerminal;
termios quietTerminal;
volatile sig_atomic_t echoOff = 0;
// The prompt on screen, shown again when the program is continued after a stop.
const char *volatile currentPrompt = nullptr;

// Echo goes off before the first prompt is shown (so nothing typed after it is echoed) and
// stays off until both entries are read.
void echoOffFor(bool off)
{
    if (off) {
        quietTerminal = savedTerminal;
        quietTerminal.c_lflag &= tcflag_t(~(ECHO | ECHOE | ECHOK | ECHONL));
        echoOff = 1;
        // Whatever was typed before the prompt was echoed: it is dropped, not taken.
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quietTerminal);
    } else if (echoOff) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        echoOff = 0;
    }
}

// Interrupted while typing: the terminal gets its echo back before the program ends.
extern "C" void onSignal(int signal)
{
    if (echoOff)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Whether the terminal is ours to set: a program stopped and then continued in the
// background must leave the shell's terminal alone. (A terminal that is nobody's
// controlling terminal has no foreground.)
bool inForeground()
{
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    return foreground < 0 || foreground == ::getpgrp();
}

extern "C" void onStop(int signal);

void catchStops()
{
    struct sigaction action = {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    // A read interrupted by the stop goes on where it was.
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(s, &action, nullptr);
}

// Stopped while typing (Ctrl-Z): the shell gets its terminal back with echo on; continued,
// echo goes off again and the prompt is shown once more.
extern "C" void onStop(int signal)
{
    const int savedErrno = errno;
    const bool quiet = echoOff != 0;
    if (quiet && inForeground())
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(signal, &stop, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);  // stops here until continued
    catchStops();
    if (quiet && inForeground()) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quietTerminal);
        if (const char *prompt = currentPrompt) {
            [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, "\n", 1);
            n = ::write(STDERR_FILENO, prompt, std::strlen(prompt));
        }
    }
    errno = savedErrno;
}

void say(const char *text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// One line from the terminal (echo is off); the line break that ends it is kept.
QByteArray readLine(const char *prompt)
{
    currentPrompt = prompt;
    say(prompt);
    QByteArray line;
    char c = 0;
    while (line.size() <= MaxInput && ::read(STDIN_FILENO, &c, 1) == 1) {
        line.append(c);
        if (c == '\n')
            break;
    }
    currentPrompt = nullptr;
    say("\n");
    return line;
}

// Everything on standard input up to its end (or just past the most a password may be).
QByteArray readAll()
{
    QByteArray all;
    char buffer[1024];
    ssize_t n = 0;
    while (all.size() <= MaxInput && (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        all.append(buffer, qsizetype(n));
    return all;
}

int refuse(const QString &why)
{
    std::fprintf(stderr, "tavenra-passwd: %s; nothing was stored\n", qPrintable(why));
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString folder = QCoreApplication::applicationDirPath();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--folder")) {
        folder = args[1];
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: tavenra-passwd [--folder PROGRAM-FOLDER] < password\n");
        return 2;
    }
    const QString appDir = QDir(folder).absolutePath() + QLatin1Char('/');

    QByteArray input;
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::signal(s, onSignal);
        catchStops();
        echoOffFor(true);
        input = readLine("Initial login password: ");
        const QByteArray again = readLine("Once more: ");
        echoOffFor(false);
        if (input != again)
            return refuse(QStringLiteral("the two entries differ"));
    } else {
        input = readAll();
    }
    if (input.size() > MaxInput)
        return refuse(QStringLiteral("the input is too long for a password"));

    QString problem;
    const QString password = tavenra::participants::initialPasswordFromInput(input, &problem);
    if (password.isEmpty())
        return refuse(problem);
    try {
        tavenra::participants::writeInitialPassword(appDir, password);
    } catch (const tavenra::Error &e) {
        std::fprintf(stderr, "tavenra-passwd: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Initial password stored (hashed) in %s%s\n", qPrintable(appDir),
                tavenra::participants::InitialPasswordFile);
    return 0;
}

/*
 * Runs the simulator as a child process and gathers its standard output into complete lines that
 * tests wait for or count. All reading goes through collect(), which splits what has arrived and
 * appends it to one growing list. Waiting for a line also runs this process's event loop, so that
 * code under test in the same thread goes on meanwhile.
 */
#include "support/simprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <sys/prctl.h>

namespace tavenra::test {

SimProcess::~SimProcess() { stop(); }

bool SimProcess::start(const QStringList &arguments)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that ends without its destructors (a sanitizer's report ends it at once) must not
    // leave its simulator behind: it would hold the test's output open, and CTest would wait
    // for it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(QStringLiteral(TAVENRA_SIM_PATH), arguments);
    if (!process_.waitForStarted(5000))
        return false;
    // Starting succeeds only once such a line comes within 5 s; a UDP line leaves ptyPath_ as it
    // was.
    const QString first = waitForLine(QRegularExpression(QStringLiteral("^(PTY|UDP) ")), 5000);
    if (first.startsWith(QLatin1String("PTY ")))
        ptyPath_ = first.mid(4).trimmed();
    return !first.isEmpty();
}

void SimProcess::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

void SimProcess::command(const QByteArray &line)
{
    process_.write(line + '\n');
    process_.waitForBytesWritten(1000);
}

void SimProcess::collect()
{
    partial_.append(process_.readAllStandardOutput());
    int nl;
    // Output arrives in pieces of any length: after "ab", a newline and "cd", the line "ab" is
    // stored and "cd" stays in partial_ until its own newline comes.
    while ((nl = int(partial_.indexOf('\n'))) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(nl));
        partial_.remove(0, nl + 1);
    }
}

QStringList SimProcess::lines()
{
    collect();
    return lines_;
}

QString SimProcess::waitForLine(const QRegularExpression &pattern, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Scanning from 0 lets a line that came before the call match too; the time is checked after a
    // scan, so ms 0 still looks once.
    int seen = 0;
    for (;;) {
        collect();
        for (; seen < lines_.size(); ++seen) {
            if (pattern.match(lines_.at(seen)).hasMatch())
                return lines_.at(seen);
        }
        if (clock.elapsed() >= ms)
            return QString();
        process_.waitForReadyRead(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void SimProcess::waitFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int SimProcess::count(const QRegularExpression &pattern)
{
    collect();
    int n = 0;
    for (const QString &line : lines_)
        n += pattern.match(line).hasMatch() ? 1 : 0;
    return n;
}

}  // namespace tavenra::test

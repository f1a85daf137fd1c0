#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace tavenra::test {

// tavenra-sim as a child process; its decoded lines are collected as they come, and its
// standard input stays open for commands.
class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();

    // Starts the simulator and waits for its first line (PTY path or UDP address).
    bool start(const QStringList &arguments);
    QString ptyPath() const { return ptyPath_; }
    void stop();
    // A command on the simulator's standard input ("hangup").
    void command(const QByteArray &line);

    QStringList lines();  // every line so far
    // Waits (handling events) until a line matches, and returns it; empty on time-out.
    QString waitForLine(const QRegularExpression &pattern, int ms);
    int count(const QRegularExpression &pattern);
    // Lets the event loop run for ms.
    static void waitFor(int ms);

private:
    void collect();

    QProcess process_;
    QStringList lines_;
    QByteArray partial_;
    QString ptyPath_;
};

}  // namespace tavenra::test

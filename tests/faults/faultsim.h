#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace tavenra::test {

// tavenra-sim with its standard input kept, so a test can give it commands ("hangup")
// while it runs.
class CommandedSim {
public:
    ~CommandedSim();
    bool start(const QStringList &arguments);
    QString ptyPath() const { return ptyPath_; }
    void command(const QByteArray &line);
    // Waits (handling events) until a line matches; empty on time-out.
    QString waitForLine(const QRegularExpression &pattern, int ms);
    QStringList lines();

private:
    void collect();

    QProcess process_;
    QStringList lines_;
    QByteArray partial_;
    QString ptyPath_;
};

}  // namespace tavenra::test

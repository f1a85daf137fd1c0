#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra::test {

// A pseudo-terminal pair: the console opens slavePath() as its serial port, the test plays
// the device on the master side.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isValid() const { return master_ >= 0; }
    QString slavePath() const { return path_; }
    void write(const QByteArray &bytes);
    // Everything the console wrote so far, waiting up to ms for at least minBytes.
    QByteArray read(int minBytes, int ms);
    void close();

private:
    int master_ = -1;
    int slaveKeep_ = -1;
    QString path_;
};

}  // namespace tavenra::test

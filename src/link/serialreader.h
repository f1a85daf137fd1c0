#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>

namespace tavenra::link {

// Reads an open serial device on a thread of its own and hands on blocks: bytes gathered
// until 100 ms without a byte, or 2048 of them. On the window thread the silence would be
// measured only when the event loop got round to the bytes: while it is busy (a plain
// pause, a repaint, a loaded machine) two answers that came 120 ms apart would be read
// together, make one block, and the second would be lost.
class SerialReader : public QThread {
    Q_OBJECT
public:
    // Takes the read handle over (closed when the reader ends). Blocks wait for the window
    // thread up to about pendingLimit bytes; beyond that the driver keeps the rest.
    SerialReader(int handle, qint64 pendingLimit, QObject *parent = nullptr);
    ~SerialReader() override;

    // The window thread took a block of this many bytes.
    void taken(qint64 bytes) { pending_ -= bytes; }

signals:
    // Emitted on the reader's thread; connect with a queued (or automatic) connection.
    void block(const QByteArray &block);
    // The device went away (a pulled adapter, the other end of a pseudo-terminal closed).
    void lost();

protected:
    void run() override;

private:
    const int handle_;
    const qint64 pendingLimit_;
    std::atomic<qint64> pending_{0};
};

}  // namespace tavenra::link

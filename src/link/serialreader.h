#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <functional>

namespace tavenra::link {

// Reads an open serial device on a thread of its own and hands on blocks: bytes gathered
// until 100 ms without a byte, or 2048 of them. On the window thread the silence would be
// measured only when the event loop got round to the bytes: while it is busy (a plain
// pause, a repaint, a loaded machine) two answers that came 120 ms apart would be read
// together, make one block, and the second would be lost.
class SerialReader : public QThread {
    Q_OBJECT
public:
    // Where the assembler's blocks go: called in the thread of receiver (queued there).
    using Sink = std::function<void(const QByteArray &block)>;

    // Takes the read handle over (closed when the reader ends). Each block the assembler
    // ends goes straight to sink, in receiver's thread. Blocks wait there up to about
    // pendingLimit bytes; beyond that the driver keeps the rest.
    SerialReader(int handle, qint64 pendingLimit, const QObject *receiver, Sink sink,
                 QObject *parent = nullptr);
    ~SerialReader() override;

    // The window thread took a block of this many bytes.
    void taken(qint64 bytes) { pending_ -= bytes; }

signals:
    // The device went away (a pulled adapter, the other end of a pseudo-terminal closed).
    void lost();

protected:
    void run() override;

private:
    const int handle_;
    const qint64 pendingLimit_;
    const QObject *const receiver_;
    const Sink sink_;
    std::atomic<qint64> pending_{0};
};

}  // namespace tavenra::link

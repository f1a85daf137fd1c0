#pragma once

#include "link/blockqueue.h"
#include "link/transport.h"

#include <QSerialPort>

#include <functional>
#include <memory>

namespace tavenra::link {

class SerialReader;

// The serial port at 2400 8N1, DTR and RTS on, no flow control. QSerialPort sets the port up
// and writes; a SerialReader reads it on its own thread and cuts the blocks, so where a
// block ends does not depend on how busy the window thread is.
class QtSerialTransport : public SerialTransport {
    Q_OBJECT
public:
    // At 2400 baud a second brings 240 bytes; this much waits in memory while the loop is
    // held up (a plain pause), the rest stays with the system's driver.
    static constexpr qint64 ReadBufferBytes = 8192;

    // Waits until every byte written to the port's handle has left the wire.
    using Drain = std::function<void(int handle)>;
    // The longest a close waits for the drain. The last thing written before a close is the
    // quit sequence's last frame, 7 bytes, about 30 ms at 2400 baud: a device that has not
    // taken it in a second is wedged, and waiting longer would hold the console for ever.
    static constexpr int DrainTimeoutMs = 1000;

    // drain defaults to tcdrain(); it runs on a thread of its own, on a copy of the handle.
    explicit QtSerialTransport(QObject *parent = nullptr, Drain drain = {});
    ~QtSerialTransport() override;

    void open(const QString &device) override;
    void close() override;
    bool isOpen() const override;
    QString device() const override;
    void disableSoftwareFlowControl() override;
    void write(const QByteArray &bytes) override;

private:
    void handOn(const QByteArray &block);
    void onError(QSerialPort::SerialPortError error);
    void onLost();

    QSerialPort port_;
    QString device_;
    std::unique_ptr<SerialReader> reader_;
    // The reader's blocks, handed on at most BlocksPerTurn in a turn of the loop.
    BlockQueue blocks_;
    // Counts the openings: a block read before the port was closed is not handed on after.
    quint64 session_ = 0;
    Drain drain_;
};

}  // namespace tavenra::link

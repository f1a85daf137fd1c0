#pragma once

#include "link/blockassembler.h"
#include "link/transport.h"

#include <QSerialPort>

#include <functional>

namespace tavenra::link {

// The serial port at 2400 8N1, DTR and RTS on, no flow control.
class QtSerialTransport : public SerialTransport {
    Q_OBJECT
public:
    // At 2400 baud a second brings 240 bytes; this much waits in memory while the loop is
    // held up (a plain pause), the rest stays with the system's driver.
    static constexpr qint64 ReadBufferBytes = 8192;

    // Waits until every byte written to the port's handle has left the wire.
    using Drain = std::function<void(int handle)>;

    // drain defaults to tcdrain().
    explicit QtSerialTransport(TimeSource &time, QObject *parent = nullptr, Drain drain = {});
    ~QtSerialTransport() override;

    void open(const QString &device) override;
    void close() override;
    bool isOpen() const override;
    QString device() const override;
    void disableSoftwareFlowControl() override;
    void write(const QByteArray &bytes) override;

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    QString device_;
    BlockAssembler assembler_;
    Drain drain_;
};

}  // namespace tavenra::link

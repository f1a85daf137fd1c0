#pragma once

#include "link/blockassembler.h"
#include "link/transport.h"

#include <QSerialPort>

namespace tavenra::link {

// The serial port at 2400 8N1, DTR and RTS on, no flow control.
class QtSerialTransport : public SerialTransport {
    Q_OBJECT
public:
    explicit QtSerialTransport(TimeSource &time, QObject *parent = nullptr);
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
};

}  // namespace tavenra::link

#include "link/qtserialtransport.h"

#include "base/error.h"

#include <termios.h>

namespace tavenra::link {

QtSerialTransport::QtSerialTransport(TimeSource &time, QObject *parent, Drain drain)
    : SerialTransport(parent), assembler_(time),
      drain_(drain ? std::move(drain) : Drain([](int handle) { ::tcdrain(handle); }))
{
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialTransport::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialTransport::onError);
    connect(&assembler_, &BlockAssembler::block, this, &SerialTransport::blockReceived);
}

QtSerialTransport::~QtSerialTransport()
{
    port_.disconnect(this);
    if (port_.isOpen())
        port_.close();
}

void QtSerialTransport::open(const QString &device)
{
    close();
    device_ = device;
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QString reason = port_.errorString();
        port_.clearError();
        throw Error(QStringLiteral("%1: %2").arg(device, reason));
    }
    port_.setReadBufferSize(ReadBufferBytes);
    port_.setBaudRate(QSerialPort::Baud2400);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Modem lines do not exist on every device (a pseudo-terminal has none); the
    // central unit does not need them, so a refusal here is not a failure.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    port_.clearError();
}

void QtSerialTransport::close()
{
    assembler_.reset();
    if (!port_.isOpen())
        return;
    // Closing gives the port its earlier settings back at once; the last bytes written (the
    // quit sequence, a probe) must leave at 2400 baud first. flush() only hands them to the
    // driver.
    port_.flush();
    if (port_.handle() >= 0)
        drain_(int(port_.handle()));
    port_.close();
}

bool QtSerialTransport::isOpen() const { return port_.isOpen(); }

QString QtSerialTransport::device() const { return device_; }

void QtSerialTransport::disableSoftwareFlowControl()
{
    if (port_.isOpen() && port_.flowControl() == QSerialPort::SoftwareControl)
        port_.setFlowControl(QSerialPort::NoFlowControl);
}

void QtSerialTransport::write(const QByteArray &bytes)
{
    if (!port_.isOpen())
        return;
    port_.write(bytes);
    // Hand the bytes to the driver now: callers may block the loop with a plain pause
    // right after sending, and the order on the wire must be the order of the calls.
    port_.flush();
}

void QtSerialTransport::onReadyRead() { assembler_.feed(port_.readAll()); }

void QtSerialTransport::onError(QSerialPort::SerialPortError error)
{
    // A device that went away shows as a resource error, or (a pseudo-terminal whose other
    // side closed) as a read that keeps failing: left open, the port would report it again
    // on every turn of the loop.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    port_.clearError();
    close();
    emit portLost(device_);
}

}  // namespace tavenra::link

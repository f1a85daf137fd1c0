#include "link/qtserialtransport.h"

#include "base/error.h"
#include "link/serialreader.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace tavenra::link {

namespace {

// Runs drain on a copy of the handle, on a thread of its own, and waits for it at most
// timeoutMs. A drain that does not end keeps its thread and its copy of the handle until it
// does; the system's last close of the device (which may itself wait for the bytes) then
// happens there too, not on the window thread.
bool drainWithin(const QtSerialTransport::Drain &drain, int handle, int timeoutMs)
{
    const int copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([drain, copy, ended] {
        drain(copy);
        ::close(copy);
        ended->set_value();
    }).detach();
    return done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

}  // namespace

QtSerialTransport::QtSerialTransport(QObject *parent, Drain drain)
    : SerialTransport(parent), blocks_([this](const QByteArray &b) { handOn(b); }),
      drain_(drain ? std::move(drain) : Drain([](int handle) { ::tcdrain(handle); }))
{
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialTransport::onError);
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
    // The reader's own handle is opened first: QSerialPort takes the device for itself
    // (TIOCEXCL), which refuses later openings, not earlier ones.
    const int readHandle =
        ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (readHandle < 0)
        throw Error(
            QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno))));
    port_.setPortName(device);
    if (!port_.open(QIODevice::WriteOnly)) {
        const QString reason = port_.errorString();
        port_.clearError();
        ::close(readHandle);
        throw Error(QStringLiteral("%1: %2").arg(device, reason));
    }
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

    const quint64 session = ++session_;
    reader_ = std::make_unique<SerialReader>(readHandle, ReadBufferBytes, this,
                                             [this, session](const QByteArray &b) {
                                                 if (session == session_)
                                                     blocks_.push(b);
                                             });
    SerialReader *reader = reader_.get();
    connect(reader, &SerialReader::lost, this, [this, session] {
        if (session == session_)
            onLost();
    });
    reader_->start();
}

void QtSerialTransport::close()
{
    // A partial block is gone with the reader; blocks it handed on but not yet delivered
    // belong to the old session and are dropped.
    ++session_;
    blocks_.clear();
    reader_.reset();
    if (!port_.isOpen())
        return;
    // Closing gives the port its earlier settings back at once; the last bytes written (the
    // quit sequence, a probe) must leave at 2400 baud first. flush() only hands them to the
    // driver.
    port_.flush();
    const int handle = int(port_.handle());
    bool discarded = false;
    if (handle >= 0 && !drainWithin(drain_, handle, DrainTimeoutMs)) {
        // What the device did not take is dropped: this also ends a drain still waiting for
        // it, where the driver allows.
        ::tcflush(handle, TCOFLUSH);
        discarded = true;
    }
    port_.close();
    if (discarded)
        emit outputDiscarded(device_);
}

void QtSerialTransport::handOn(const QByteArray &block)
{
    if (reader_)
        reader_->taken(block.size());
    emit blockReceived(block);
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

void QtSerialTransport::onError(QSerialPort::SerialPortError error)
{
    // A device that went away shows here as a resource error: left open, the port would
    // report it again on every turn of the loop. (The port is only written; a read that
    // fails is the reader's to report.)
    if (error != QSerialPort::ResourceError)
        return;
    port_.clearError();
    onLost();
}

void QtSerialTransport::onLost()
{
    close();
    emit lost(device_);
}

}  // namespace tavenra::link

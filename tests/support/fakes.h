#pragma once

#include "base/notifier.h"
#include "link/dispatcher.h"
#include "link/transport.h"

#include <QStringList>

#include <functional>

namespace tavenra::test {

// Every message in the order it came; notices (shown without waiting for the operator) are
// also listed on their own.
class RecordingNotifier : public Notifier {
public:
    void information(const QString &text) override
    {
        infos << text;
        showing();
    }
    void error(const QString &text) override
    {
        errors << text;
        showing();
    }
    void notice(const QString &text) override
    {
        infos << text;
        notices << text;
        showing();
    }
    void noticeError(const QString &text) override
    {
        errors << text;
        notices << text;
        showing();
    }
    // Runs while a message is being shown, before the code that raised it goes on: what the
    // event loop handles while a box is on the screen.
    std::function<void()> whileShowing;
    void clear()
    {
        infos.clear();
        errors.clear();
        notices.clear();
    }
    QStringList infos;
    QStringList errors;
    QStringList notices;

private:
    void showing()
    {
        if (whileShowing)
            whileShowing();
    }
};

// Records every write; received bytes are fed by the test.
class FakeSerialTransport : public link::SerialTransport {
public:
    void open(const QString &device) override;
    void close() override
    {
        if (open_ && wedged)
            emit outputDiscarded(device_);
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    QString device() const override { return device_; }
    void disableSoftwareFlowControl() override {}
    void write(const QByteArray &bytes) override
    {
        if (!open_)
            return;
        written_.append(bytes);
        if (onWrite)
            onWrite(bytes);
    }
    // A device on the other side: sees every write (to answer it, say).
    std::function<void(const QByteArray &)> onWrite;

    QByteArray writtenData() const { return written_; }
    void clearWritten() { written_.clear(); }
    void feedReceived(const QByteArray &block) { emit blockReceived(block); }
    void setOpenResult(bool ok) { openResult_ = ok; }
    void injectError()
    {
        open_ = false;
        emit lost(device_);
    }

    QStringList opened;  // every device open() was asked for
    // A device that never takes its last bytes: a close discards them.
    bool wedged = false;

private:
    bool open_ = false;
    bool openResult_ = true;
    QString device_;
    QByteArray written_;
};

class FakeUdpTransport : public link::UdpTransport {
public:
    void bind(quint16 port) override;
    bool isBound() const override { return port_ != 0; }
    quint16 boundPort() const override { return port_; }
    void send(const QByteArray &datagram, const QHostAddress &host, quint16 port) override
    {
        sent.append({datagram, host, port});
    }
    // A datagram from sender, through the transport's peer filter as the socket's are.
    void feedReceived(const QByteArray &datagram, const QHostAddress &sender)
    {
        received(datagram, sender);
    }
    void setBindResult(bool ok) { bindResult_ = ok; }

    struct Sent {
        QByteArray datagram;
        QHostAddress host;
        quint16 port;
    };
    QList<Sent> sent;

private:
    quint16 port_ = 0;
    bool bindResult_ = true;
};

// Remembers what the dispatcher routed to the subsystems: table() gives the dispatcher its
// owners, each writing one line.
class RecordingHandler {
public:
    link::ReceiveOwners table();

    bool signInActiveAnswer = false;
    bool checkRunningAnswer = false;
    QStringList calls;
    QByteArray lastBlock;
};

}  // namespace tavenra::test

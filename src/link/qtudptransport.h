#pragma once

#include "link/transport.h"

#include <QUdpSocket>

namespace tavenra::link {

class QtUdpTransport : public UdpTransport {
    Q_OBJECT
public:
    explicit QtUdpTransport(QObject *parent = nullptr);

    void bind(quint16 port) override;
    bool isBound() const override;
    quint16 boundPort() const override;

protected:
    void send(const QByteArray &datagram, const QHostAddress &host, quint16 port) override;

private:
    void onReadyRead();

    QUdpSocket socket_;
};

}  // namespace tavenra::link

/*
 * Gives the display tests a raw HTTP client and an event stream viewer for a server on this
 * machine, plus the wait loop both rely on. Each constructor hooks the socket's signals to plain
 * fields and starts the exchange; the fields then fill as the event loop turns. Callers therefore
 * wait first and read afterwards.
 */
#pragma once

#include "support/freeport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <functional>
#include <memory>

namespace tavenra::test {

// Turns the event loop (and, through step, any clock) until done or ms of real time.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000,
                    const std::function<void()> &step = {})
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms at
    // 0. Each round may spend up to 10 ms on events, so the limit can be overrun slightly.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        if (step)
            step();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// One raw HTTP exchange: the bytes sent as given, everything the server answers until it
// closes the connection.
struct RawClient {
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;

    RawClient(quint16 port, const QByteArray &request)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] {
            // Picks up bytes that came with the close and were not yet read; reading a socket that
            // is no longer open would only give a warning.
            if (socket.isOpen())
                received += socket.readAll();
            closed = true;
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(2000);
        // An empty request leaves a connection that has sent nothing.
        if (!request.isEmpty())
            socket.write(request);
    }
    bool finish(int ms = 5000, const std::function<void()> &step = {})
    {
        return waitFor([this] { return closed; }, ms, step);
    }
    int status() const
    {
        // The prefix is nine characters long, so "HTTP/1.1 404 Not Found" gives 404. Any other
        // start gives 0.
        if (!received.startsWith("HTTP/1.1 "))
            return 0;
        return received.mid(9, 3).toInt();
    }
    QByteArray header(const QByteArray &name) const
    {
        const qsizetype end = received.indexOf("\r\n\r\n");
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. The first match wins.
        for (const QByteArray &line : received.left(end).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    QByteArray body() const { return received.mid(received.indexOf("\r\n\r\n") + 4); }
};

inline QByteArray get(const QByteArray &target, const QByteArray &method = "GET")
{
    // Connection: close matters, because finish() waits for the server to hang up.
    return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// A viewer of the event stream: every message it got, parsed.
struct Viewer {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QList<QJsonObject> messages;
    QList<QByteArray> raw;
    bool connected = false;
    bool closed = false;
    int closeCode = 0;

    // The handlers capture this, so the viewer must stay where it was built.
    explicit Viewer(quint16 port, const QByteArray &key)
    {
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived,
                         [this](const QString &text) {
                             raw << text.toUtf8();
                             // Text that is not a JSON object adds an empty one, so messages and
                             // raw keep matching positions.
                             messages << QJsonDocument::fromJson(text.toUtf8()).object();
                         });
        QObject::connect(socket.get(), &QWebSocket::connected, [this] { connected = true; });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = int(socket->closeCode());
        });
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events?key=%2")
                              .arg(port)
                              .arg(QString::fromLatin1(key))));
    }
    bool waitForMessages(int n, int ms = 5000)
    {
        // A close ends the wait early, hence the second count: two messages and a close give false
        // for n = 3.
        return waitFor([this, n] { return messages.size() >= n || closed; }, ms) &&
               messages.size() >= n;
    }
};

}  // namespace tavenra::test

#pragma once

#include "base/time.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QWebSocketProtocol>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace tavenra::display {

// The room display's network side, on the window thread's event loop: a QTcpServer whose
// connections each bring one request head, answered from a fixed table of routes, and Qt
// WebSockets for the stream of changes. Nothing of it ever waits: slow or silent clients
// are timed out, clients that fall behind get a fresh snapshot instead of the backlog, and
// those that do not read at all are dropped.
//
// Every route needs the room key in its address (?key=…), compared in constant time; a
// wrong or missing one is refused with 403 and nothing more, later each time the same
// sender tries again.
class RoomServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int viewers = 64;  // WebSocket viewers at once
        // Connections still sending their request or waiting for their answer, at once; and
        // refusals of wrong keys held back for one sender at once (beyond them, its
        // connections are refused at once, so one sender cannot hold them all).
        int requests = 128;
        int heldPerSender = 4;
        qint64 headBytes = 8192;  // a request head
        int headTimeoutMs = 10000;
        // A viewer with more than this still to write has fallen behind: it gets no changes
        // until it has caught up, then a snapshot. Behind for longer than behindDropMs, it
        // does not read at all and is dropped.
        qint64 behindBytes = 256 * 1024;
        int behindDropMs = 10000;
        int pingMs = 15000;               // a viewer that answers no ping for three of these goes
        qint64 messageBytes = 1024;       // what a viewer may send (it has nothing to say)
        int trackedSenders = 1024;        // senders of wrong keys remembered, the oldest forgotten
        int sendBufferBytes = 64 * 1024;  // the system's buffer for each connection
        // What one turn of the event loop takes of a crowd that connects at once, the rest
        // waiting for the next turns: new connections (each a socket set up), and new viewers
        // (each a handshake and a snapshot).
        int acceptsPerTurn = 8;
        int welcomesPerTurn = 4;
    };

    // snapshot: the whole state as the JSON every new or fallen-behind viewer gets.
    RoomServer(TimeSource &time, std::function<QByteArray()> snapshot, QObject *parent = nullptr);
    RoomServer(TimeSource &time, std::function<QByteArray()> snapshot, Limits limits,
               QObject *parent = nullptr);
    ~RoomServer() override;

    // Loads what the first viewer's WebSocket needs (Qt's TLS configuration, even for plain
    // connections), once in the process: before the event loop runs, a crowd's first viewer
    // does not pay for it in its turn. listen() does it too, for a display switched on later.
    static void prepareWebSockets();
    // Listens on address:port. False when it cannot: listenError() says why.
    bool listen(const QHostAddress &address, quint16 port);
    QAbstractSocket::SocketError listenError() const { return listenError_; }
    bool isListening() const;
    quint16 port() const;
    // Closes every viewer and connection and stops listening.
    void close();

    // The room key. Viewers that came with another one are closed.
    void setKey(const QByteArray &key);
    // One message of changes to every viewer that keeps up.
    void broadcast(const QByteArray &message);

    int viewers() const { return int(viewers_.size()); }
    // Viewers whose stream is asked for and not yet opened: they wait for their turn, and
    // count toward the limit of viewers.
    int arriving() const { return int(arriving_.size()); }
    // The most viewers at once since the server last listened.
    int mostViewers() const { return mostViewers_; }
    const Limits &limits() const { return limits_; }

    // How long the answer to a sender's nth wrong key in a row is held back.
    static int refusalDelayMs(int failures);
    // Two keys compared in a time that does not depend on where they differ.
    static bool sameKey(const QByteArray &a, const QByteArray &b);

signals:
    void viewersChanged(int viewers);

private:
    struct Request;
    struct Viewer;

    void accept();
    void readRequest(QTcpSocket *socket);
    void answer(Request &request, const QByteArray &bytes);
    void release(Request &request);
    void refuseKey(Request &request);
    void dropRequest(QTcpSocket *socket);
    void arrive(Request &request);
    // A request whose stream waited is answered or gone: it waits no more.
    void leaveArrivals(Request &request);
    void takeArrivals();
    void upgrade(Request &request);
    void welcome();
    void removeViewer(QWebSocket *socket);
    // Every viewer is closed with code and let go.
    void closeViewers(QWebSocketProtocol::CloseCode code);
    void caughtUp(QWebSocket *socket);
    void watch();
    Viewer *viewerOf(QWebSocket *socket);
    QByteArray page() const;

    TimeSource &time_;
    std::function<QByteArray()> snapshot_;
    Limits limits_;
    QTcpServer *tcp_ = nullptr;
    QWebSocketServer *ws_ = nullptr;
    QAbstractSocket::SocketError listenError_ = QAbstractSocket::UnknownSocketError;
    QByteArray key_;
    std::map<QTcpSocket *, std::unique_ptr<Request>> requests_;
    QHash<QString, int> heldFrom_;
    struct Failures {
        int count = 0;
        qint64 last = 0;
    };
    QHash<QString, Failures> failures_;
    std::vector<std::unique_ptr<Viewer>> viewers_;
    std::deque<QTcpSocket *> arriving_;
    bool arrivalsQueued_ = false;
    bool acceptQueued_ = false;
    int mostViewers_ = 0;
    std::unique_ptr<Timer> watch_;
    QByteArray pageTemplate_;
    QByteArray script_;
    QByteArray style_;
};

}  // namespace tavenra::display

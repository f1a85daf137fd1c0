#include "display/roomserver.h"

#include "display/request.h"
#include "display/response.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sodium.h>

#include <algorithm>

namespace tavenra::display {

namespace {

QByteArray resource(const char *name)
{
    QFile f(QLatin1String(":/display/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("the room display's %s is missing from the program", name);
    return f.readAll();
}

// Why a stream is closed, in the protocol's registered codes (RFC 6455, 7.4). The private
// range (4000-4999) would say more, but Qt's CloseCode cannot hold it: a value past its
// enumerators' range is undefined behaviour in C++. The page asks /api/state to learn why.
constexpr auto ClosedForKey = QWebSocketProtocol::CloseCodePolicyViolated;  // 1008
// 1013, Try Again Later: registered after Qt's enumerators, within their range.
constexpr auto ClosedFull = QWebSocketProtocol::CloseCode(1013);
constexpr auto ClosedBehind = QWebSocketProtocol::CloseCodePolicyViolated;

// A viewer's socket goes: the close is sent, and the socket deleted once the other side has
// answered it, or a few seconds later when it does not.
void retire(QWebSocket *socket, QWebSocketProtocol::CloseCode code)
{
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(code);
    QTimer::singleShot(5000, socket, &QObject::deleteLater);
}

}  // namespace

struct RoomServer::Request {
    QTcpSocket *socket = nullptr;
    QString sender;
    std::unique_ptr<Timer> timeout;
    std::unique_ptr<Timer> later;  // a refusal held back
    bool held = false;
    bool answered = false;
    bool arriving = false;  // its stream waits for its turn
};

struct RoomServer::Viewer {
    QWebSocket *socket = nullptr;
    bool behind = false;
    qint64 behindSince = 0;
    qint64 lastPong = 0;
    qint64 lastPing = 0;
};

RoomServer::RoomServer(TimeSource &time, std::function<QByteArray()> snapshot, QObject *parent)
    : RoomServer(time, std::move(snapshot), Limits{}, parent)
{
}

RoomServer::RoomServer(TimeSource &time, std::function<QByteArray()> snapshot, Limits limits,
                       QObject *parent)
    : QObject(parent), time_(time), snapshot_(std::move(snapshot)), limits_(limits),
      tcp_(new QTcpServer(this)),
      ws_(new QWebSocketServer(QStringLiteral("Tavenra"), QWebSocketServer::NonSecureMode, this)),
      watch_(time.makeTimer(1000, false, [this] { watch(); })),
      pageTemplate_(resource("page.html")), script_(resource("page.js")),
      style_(resource("page.css"))
{
    // Connections wait in the system, not in the server: it takes a few at each turn of the
    // loop (the system's queue holds a crowd's worth), so a crowd's connections are spread
    // over turns instead of being set up all in one.
    tcp_->setMaxPendingConnections(limits_.acceptsPerTurn);
    tcp_->setListenBacklogSize(limits_.requests);
    connect(tcp_, &QTcpServer::newConnection, this, [this] {
        if (acceptQueued_)
            return;
        acceptQueued_ = true;
        QMetaObject::invokeMethod(this, &RoomServer::accept, Qt::QueuedConnection);
    });
    ws_->setHandshakeTimeout(limits_.headTimeoutMs);
    connect(ws_, &QWebSocketServer::newConnection, this, &RoomServer::welcome);
}

RoomServer::~RoomServer() { close(); }

bool RoomServer::listen(const QHostAddress &address, quint16 port)
{
    close();
    mostViewers_ = 0;
    if (tcp_->listen(address, port)) {
        prepareWebSockets();
        return true;
    }
    listenError_ = tcp_->serverError();
    return false;
}

bool RoomServer::isListening() const { return tcp_->isListening(); }

quint16 RoomServer::port() const { return tcp_->serverPort(); }

void RoomServer::prepareWebSockets()
{
    // Every QWebSocket takes the default TLS configuration, even on a plain connection. The
    // first one made in a process loads Qt's TLS backend and the system's certificates (about
    // 5 ms here), which would otherwise fall into the first viewer's turn of the loop.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    QSslConfiguration::defaultConfiguration();
}

void RoomServer::close()
{
    tcp_->close();
    watch_->stop();
    closeViewers(QWebSocketProtocol::CloseCodeGoingAway);
    std::map<QTcpSocket *, std::unique_ptr<Request>> requests = std::move(requests_);
    requests_.clear();
    arriving_.clear();
    heldFrom_.clear();
    for (auto &[socket, request] : requests) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void RoomServer::closeViewers(QWebSocketProtocol::CloseCode code)
{
    std::vector<std::unique_ptr<Viewer>> viewers = std::move(viewers_);
    viewers_.clear();
    for (const auto &v : viewers) {
        v->socket->disconnect(this);
        retire(v->socket, code);
    }
    if (!viewers.empty())
        emit viewersChanged(0);
}

void RoomServer::setKey(const QByteArray &key)
{
    if (key == key_)
        return;
    key_ = key;
    // Whoever came with the old key has it no longer.
    closeViewers(ClosedForKey);
    // Those still waiting for their stream came with the old key too.
    const std::deque<QTcpSocket *> arriving = arriving_;
    for (QTcpSocket *socket : arriving) {
        const auto it = requests_.find(socket);
        if (it != requests_.end())
            answer(*it->second, plainAnswer(403).bytes());
    }
}

int RoomServer::refusalDelayMs(int failures)
{
    // The first is answered at once (a mistyped address); then 0.25 s, doubling to 8 s.
    if (failures <= 1)
        return 0;
    return std::min(8000, 250 << std::min(failures - 2, 5));
}

bool RoomServer::sameKey(const QByteArray &a, const QByteArray &b)
{
    // The keys' length is no secret (every key has the same); their bytes are.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

void RoomServer::accept()
{
    acceptQueued_ = false;
    // No more than the server holds: those it has let wait in the system meanwhile come with
    // newConnection again, at a later turn.
    while (tcp_->hasPendingConnections()) {
        QTcpSocket *socket = tcp_->nextPendingConnection();
        const QString sender = socket->peerAddress().toString();
        if (int(requests_.size()) >= limits_.requests ||
            heldFrom_.value(sender) >= limits_.heldPerSender) {
            // Busy: said without reading a byte, and the connection ends.
            socket->write(plainAnswer(503).bytes());
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        socket->setReadBufferSize(limits_.headBytes);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                                limits_.sendBufferBytes);
        auto request = std::make_unique<Request>();
        request->socket = socket;
        request->sender = sender;
        request->timeout = time_.makeTimer(limits_.headTimeoutMs, true, [this, socket] {
            auto it = requests_.find(socket);
            if (it == requests_.end())
                return;
            if (it->second->answered)
                dropRequest(socket);
            else
                answer(*it->second, plainAnswer(408).bytes());
        });
        request->timeout->start();
        requests_.emplace(socket, std::move(request));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void RoomServer::dropRequest(QTcpSocket *socket)
{
    auto it = requests_.find(socket);
    if (it == requests_.end())
        return;
    release(*it->second);
    leaveArrivals(*it->second);
    requests_.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void RoomServer::release(Request &request)
{
    if (!request.held)
        return;
    request.held = false;
    if (--heldFrom_[request.sender] <= 0)
        heldFrom_.remove(request.sender);
}

void RoomServer::leaveArrivals(Request &request)
{
    if (!request.arriving)
        return;
    request.arriving = false;
    arriving_.erase(std::remove(arriving_.begin(), arriving_.end(), request.socket),
                    arriving_.end());
}

void RoomServer::answer(Request &request, const QByteArray &bytes)
{
    request.answered = true;
    leaveArrivals(request);
    release(request);
    request.later.reset();
    QTcpSocket *socket = request.socket;
    socket->write(bytes);
    // Whatever else the client sends is not read; the connection ends once the answer is
    // out, and at the latest when the request's time is up.
    socket->disconnectFromHost();
    request.timeout->start();
}

void RoomServer::refuseKey(Request &request)
{
    Failures &f = failures_[request.sender];
    ++f.count;
    f.last = time_.monotonicMSecs();
    if (failures_.size() > limits_.trackedSenders) {
        auto oldest = failures_.begin();
        for (auto it = failures_.begin(); it != failures_.end(); ++it)
            if (it->last < oldest->last)
                oldest = it;
        failures_.erase(oldest);
    }
    const int delay = refusalDelayMs(f.count);
    if (delay <= 0) {
        answer(request, plainAnswer(403).bytes());
        return;
    }
    // Held back without holding anything else: the connection waits on a timer.
    request.answered = true;
    request.held = true;
    ++heldFrom_[request.sender];
    request.timeout->stop();
    QTcpSocket *socket = request.socket;
    request.later = time_.makeTimer(delay, true, [this, socket] {
        auto it = requests_.find(socket);
        if (it != requests_.end())
            answer(*it->second, plainAnswer(403).bytes());
    });
    request.later->start();
}

void RoomServer::readRequest(QTcpSocket *socket)
{
    auto it = requests_.find(socket);
    if (it == requests_.end())
        return;
    Request &request = *it->second;
    if (request.answered) {
        socket->skip(socket->bytesAvailable());
        return;
    }
    // Peeked, not read: a WebSocket's handshake is read again by Qt's own server.
    const QByteArray bytes = socket->peek(limits_.headBytes);
    const qsizetype end = headEnd(bytes);
    if (end < 0) {
        if (bytes.size() >= limits_.headBytes)
            answer(request, plainAnswer(431).bytes());
        return;
    }
    const std::optional<RequestHead> head = parseHead(bytes.left(end));
    if (!head) {
        answer(request, plainAnswer(400).bytes());
        return;
    }
    static const QList<QByteArray> routes{"/", "/page.js", "/page.css", "/api/state",
                                          "/api/events"};
    if (!routes.contains(head->path)) {
        answer(request, plainAnswer(404).bytes());
        return;
    }
    const bool headOnly = head->method == "HEAD";
    if (head->method != "GET" && !headOnly) {
        answer(request, plainAnswer(405).bytes());
        return;
    }
    if (head->hasBody()) {
        answer(request, plainAnswer(400).bytes());
        return;
    }
    const std::optional<QByteArray> key = head->queryValue("key");
    if (!key || !sameKey(*key, key_)) {
        refuseKey(request);
        return;
    }
    failures_.remove(request.sender);

    if (head->path == "/api/events") {
        if (!head->wantsWebSocket() || headOnly)
            answer(request, plainAnswer(400).bytes());
        else if (viewers() + arriving() >= limits_.viewers)
            answer(request, plainAnswer(503).bytes());
        else
            arrive(request);
        return;
    }
    Response r;
    if (head->path == "/") {
        if (viewers() + arriving() >= limits_.viewers) {
            r = fullPage();
        } else {
            r.type = "text/html; charset=utf-8";
            r.body = page();
        }
    } else if (head->path == "/page.js") {
        r.type = "text/javascript; charset=utf-8";
        r.body = script_;
        r.cacheable = true;
    } else if (head->path == "/page.css") {
        r.type = "text/css; charset=utf-8";
        r.body = style_;
        r.cacheable = true;
    } else {
        r.type = "application/json";
        r.body = snapshot_();
    }
    answer(request, r.bytes(headOnly));
}

QByteArray RoomServer::page() const
{
    // The key goes into the addresses of the script and the style sheet; it is letters and
    // digits only, so it needs no escaping there.
    QByteArray p = pageTemplate_;
    return p.replace("{{key}}", key_);
}

void RoomServer::arrive(Request &request)
{
    request.arriving = true;
    arriving_.push_back(request.socket);
    if (!arrivalsQueued_) {
        arrivalsQueued_ = true;
        QMetaObject::invokeMethod(this, &RoomServer::takeArrivals, Qt::QueuedConnection);
    }
}

void RoomServer::takeArrivals()
{
    arrivalsQueued_ = false;
    // Qt's server reads each handshake at the next turn and hands the viewer over then, so a
    // turn holds at most this many arrivals, this many handshakes and this many welcomes.
    int taken = 0;
    while (!arriving_.empty() && taken < limits_.welcomesPerTurn) {
        QTcpSocket *socket = arriving_.front();
        arriving_.pop_front();
        const auto it = requests_.find(socket);
        if (it == requests_.end())
            continue;
        it->second->arriving = false;
        upgrade(*it->second);
        ++taken;
    }
    if (!arriving_.empty()) {
        arrivalsQueued_ = true;
        QMetaObject::invokeMethod(this, &RoomServer::takeArrivals, Qt::QueuedConnection);
    }
}

void RoomServer::upgrade(Request &request)
{
    QTcpSocket *socket = request.socket;
    requests_.erase(socket);
    socket->disconnect(this);
    // Qt's WebSocket server reads the handshake again (the head was only peeked) and answers
    // it; what the viewer sends afterwards is bounded there.
    socket->setReadBufferSize(limits_.messageBytes + 64);
    ws_->handleConnection(socket);
}

void RoomServer::welcome()
{
    while (ws_->hasPendingConnections()) {
        QWebSocket *socket = ws_->nextPendingConnection();
        // The key was checked when the request came; Qt's server answers the handshake a
        // turn or more later, and a new key may have been drawn meanwhile.
        const QByteArray key = QUrlQuery(socket->requestUrl())
                                   .queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded)
                                   .toLatin1();
        if (!sameKey(key, key_)) {
            retire(socket, ClosedForKey);
            continue;
        }
        if (viewers() >= limits_.viewers) {
            retire(socket, ClosedFull);
            continue;
        }
        socket->setMaxAllowedIncomingFrameSize(quint64(limits_.messageBytes));
        socket->setMaxAllowedIncomingMessageSize(quint64(limits_.messageBytes));
        auto viewer = std::make_unique<Viewer>();
        viewer->socket = socket;
        viewer->lastPong = viewer->lastPing = time_.monotonicMSecs();
        viewers_.push_back(std::move(viewer));
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { removeViewer(socket); });
        connect(socket, &QWebSocket::bytesWritten, this, [this, socket] { caughtUp(socket); });
        connect(socket, &QWebSocket::pong, this, [this, socket] {
            if (Viewer *v = viewerOf(socket))
                v->lastPong = time_.monotonicMSecs();
        });
        socket->sendTextMessage(QString::fromUtf8(snapshot_()));
        mostViewers_ = std::max(mostViewers_, viewers());
        if (!watch_->isActive())
            watch_->start();
        emit viewersChanged(viewers());
    }
}

RoomServer::Viewer *RoomServer::viewerOf(QWebSocket *socket)
{
    for (const auto &v : viewers_)
        if (v->socket == socket)
            return v.get();
    return nullptr;
}

void RoomServer::removeViewer(QWebSocket *socket)
{
    const auto it = std::find_if(viewers_.begin(), viewers_.end(),
                                 [socket](const auto &v) { return v->socket == socket; });
    if (it == viewers_.end())
        return;
    viewers_.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (viewers_.empty())
        watch_->stop();
    emit viewersChanged(viewers());
}

void RoomServer::broadcast(const QByteArray &message)
{
    if (viewers_.empty())
        return;
    const QString text = QString::fromUtf8(message);
    const qint64 now = time_.monotonicMSecs();
    for (const auto &v : viewers_) {
        if (v->behind)
            continue;
        if (v->socket->bytesToWrite() > limits_.behindBytes) {
            // It reads more slowly than the room changes: no backlog, a snapshot once it has
            // caught up.
            v->behind = true;
            v->behindSince = now;
            continue;
        }
        v->socket->sendTextMessage(text);
    }
}

void RoomServer::caughtUp(QWebSocket *socket)
{
    Viewer *v = viewerOf(socket);
    if (!v || !v->behind || socket->bytesToWrite() > limits_.behindBytes / 4)
        return;
    v->behind = false;
    socket->sendTextMessage(QString::fromUtf8(snapshot_()));
}

void RoomServer::watch()
{
    const qint64 now = time_.monotonicMSecs();
    std::vector<QWebSocket *> dropped;
    for (const auto &v : viewers_) {
        if (v->behind && now - v->behindSince >= limits_.behindDropMs) {
            dropped.push_back(v->socket);
            continue;
        }
        if (now - v->lastPong >= 3 * qint64(limits_.pingMs)) {
            dropped.push_back(v->socket);
            continue;
        }
        if (now - v->lastPing >= limits_.pingMs) {
            v->lastPing = now;
            v->socket->ping();
        }
    }
    for (QWebSocket *socket : dropped) {
        socket->close(ClosedBehind);
        removeViewer(socket);
    }
}

}  // namespace tavenra::display

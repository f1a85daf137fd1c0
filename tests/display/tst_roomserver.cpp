#include "display/client.h"

#include "display/roomserver.h"
#include "support/registry.h"
#include "support/virtualtime.h"

#include <QCryptographicHash>
#include <QTest>

using namespace tavenra;
using display::RoomServer;

namespace {

const QByteArray RoomKey = "abcdefghijklmnopqrstuvwxyz";
const QByteArray Snapshot = "{\"v\":1,\"type\":\"snapshot\",\"seq\":0}";

// A server on loopback with the key set, its timers on a clock of the test's own.
struct Served {
    explicit Served(RoomServer::Limits limits = {})
        : server(
              time, [this] { return snapshot; }, limits)
    {
        server.setKey(RoomKey);
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("the room display's server cannot listen on loopback");
        port = server.port();
    }
    test::VirtualTime time;
    QByteArray snapshot = Snapshot;
    RoomServer server;
    quint16 port = 0;
};

// The server's WebSocket frames to a client (unmasked): the text of each complete one.
QList<QByteArray> textFrames(const QByteArray &bytes)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    while (at + 2 <= bytes.size()) {
        const quint8 op = quint8(bytes[at]) & 0x0F;
        quint64 length = quint8(bytes[at + 1]) & 0x7F;
        qsizetype head = 2;
        if (length == 126) {
            if (at + 4 > bytes.size())
                break;
            length = (quint64(quint8(bytes[at + 2])) << 8) | quint8(bytes[at + 3]);
            head = 4;
        } else if (length == 127) {
            if (at + 10 > bytes.size())
                break;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | quint8(bytes[at + 2 + i]);
            head = 10;
        }
        if (at + head + qsizetype(length) > bytes.size())
            break;
        if (op == 1)
            out << bytes.mid(at + head, qsizetype(length));
        at += head + qsizetype(length);
    }
    return out;
}

QByteArray upgradeRequest(const QByteArray &key)
{
    return "GET /api/events?key=" + key +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

}  // namespace

// The room display's routes and refusals, byte for byte on loopback.
class RoomServerTest : public QObject {
    Q_OBJECT
private slots:
    void routes_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        const QByteArray k = "?key=" + RoomKey;
        QTest::newRow("page") << test::get("/" + k) << 200 << QByteArray("text/html");
        QTest::newRow("page, language asked")
            << test::get("/?lang=en&key=" + RoomKey + "&view=room") << 200
            << QByteArray("text/html");
        QTest::newRow("script") << test::get("/page.js" + k) << 200
                                << QByteArray("text/javascript");
        QTest::newRow("style") << test::get("/page.css" + k) << 200 << QByteArray("text/css");
        QTest::newRow("state") << test::get("/api/state" + k) << 200
                               << QByteArray("application/json");
        QTest::newRow("state, head only")
            << test::get("/api/state" + k, "HEAD") << 200 << QByteArray("application/json");
        QTest::newRow("unknown path") << test::get("/admin" + k) << 404 << QByteArray("text/plain");
        QTest::newRow("unknown path, no key")
            << test::get("/admin") << 404 << QByteArray("text/plain");
        QTest::newRow("a folder's file")
            << test::get("/../Sys.ini" + k) << 404 << QByteArray("text/plain");
        QTest::newRow("path with a slash more")
            << test::get("/api/state/" + k) << 404 << QByteArray("text/plain");
        QTest::newRow("no key") << test::get("/api/state") << 403 << QByteArray("text/plain");
        QTest::newRow("empty key")
            << test::get("/api/state?key=") << 403 << QByteArray("text/plain");
        QTest::newRow("page without key") << test::get("/") << 403 << QByteArray("text/plain");
        QTest::newRow("wrong key of the same length")
            << test::get("/api/state?key=abcdefghijklmnopqrstuvwxyy") << 403
            << QByteArray("text/plain");
        QTest::newRow("the key and more")
            << test::get("/api/state" + k + "a") << 403 << QByteArray("text/plain");
        QTest::newRow("the key under another name")
            << test::get("/api/state?kee=" + RoomKey) << 403 << QByteArray("text/plain");
        QTest::newRow("post") << test::get("/api/state" + k, "POST") << 405
                              << QByteArray("text/plain");
        QTest::newRow("a body") << QByteArray("GET /api/state" + k +
                                              " HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd")
                                << 400 << QByteArray("text/plain");
        QTest::newRow("chunked body")
            << QByteArray("GET /api/state" + k + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
            << 400 << QByteArray("text/plain");
        QTest::newRow("not http") << QByteArray("HELLO\r\n\r\n") << 400 << QByteArray("text/plain");
        QTest::newRow("http 2") << QByteArray("GET /" + k + " HTTP/2.0\r\n\r\n") << 400
                                << QByteArray("text/plain");
        QTest::newRow("a field without a name")
            << QByteArray("GET /" + k + " HTTP/1.1\r\n: x\r\n\r\n") << 400
            << QByteArray("text/plain");
        QTest::newRow("events without upgrade")
            << test::get("/api/events" + k) << 400 << QByteArray("text/plain");
        QTest::newRow("a head too large")
            << QByteArray("GET /" + k + " HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n")
            << 431 << QByteArray("text/plain");
    }
    void routes()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        Served s;
        test::RawClient c(s.port, request);
        QVERIFY(c.finish());
        QCOMPARE(c.status(), status);
        QVERIFY2(c.header("Content-Type").startsWith(type), c.header("Content-Type").constData());
        // Every answer: scripts and connections from the console alone, no framing, no
        // sniffing, no referrer, and the connection ends.
        QVERIFY(c.header("Content-Security-Policy").contains("default-src 'self'"));
        QVERIFY(c.header("Content-Security-Policy").contains("frame-ancestors 'none'"));
        QCOMPARE(c.header("X-Frame-Options"), QByteArray("DENY"));
        QCOMPARE(c.header("X-Content-Type-Options"), QByteArray("nosniff"));
        QCOMPARE(c.header("Referrer-Policy"), QByteArray("no-referrer"));
        QCOMPARE(c.header("Connection"), QByteArray("close"));
        QCOMPARE(c.header("Content-Length").toLongLong(),
                 request.startsWith("HEAD") ? qint64(Snapshot.size()) : qint64(c.body().size()));
        if (status == 403)
            QCOMPARE(c.body(), QByteArray("403 Forbidden\n"));  // no detail
        if (QByteArray(QTest::currentDataTag()) == "state")
            QCOMPARE(c.body(), Snapshot);
        if (QByteArray(QTest::currentDataTag()) == "page") {
            QVERIFY(c.body().contains("src=\"/page.js?key=" + RoomKey + "\""));
            QVERIFY(!c.body().contains("{{key}}"));
        }
        QCOMPARE(c.header("Cache-Control"), type.startsWith("text/javascript") || type == "text/css"
                                                ? QByteArray("private, max-age=60")
                                                : QByteArray("no-store"));
    }

    // A client that never finishes its request holds nothing for longer than the head's time.
    void aSlowRequestIsTimedOut()
    {
        Served s;
        test::RawClient c(s.port, "GET /api/state?key=" + RoomKey + " HTTP/1.1\r\n");
        QVERIFY(!c.finish(200));
        s.time.advance(s.server.limits().headTimeoutMs);
        QVERIFY(c.finish());
        QCOMPARE(c.status(), 408);
    }

    // Wrong keys from one address: the first answered at once, each next one later, doubling;
    // a right key answers at once and starts the count again.
    void wrongKeysAreSlowedDown()
    {
        Served s;
        const QByteArray wrong = test::get("/api/state?key=zzzzzzzzzzzzzzzzzzzzzzzzzz");
        for (const int delay : {0, 250, 500, 1000, 2000}) {
            test::RawClient c(s.port, wrong);
            if (delay > 0) {
                QVERIFY(!c.finish(100));
                s.time.advance(delay - 1);
                QVERIFY(!c.finish(50));
                s.time.advance(1);
            }
            QVERIFY(c.finish());
            QCOMPARE(c.status(), 403);
        }
        // The console went on meanwhile: another request is answered at once.
        test::RawClient right(s.port, test::get("/api/state?key=" + RoomKey));
        QVERIFY(right.finish());
        QCOMPARE(right.status(), 200);
        test::RawClient again(s.port, wrong);
        QVERIFY(again.finish());
        QCOMPARE(again.status(), 403);
        QCOMPARE(RoomServer::refusalDelayMs(30), 8000);
    }

    // One sender cannot hold every connection: beyond its share it is refused at once.
    void oneSenderHoldsOnlyItsShare()
    {
        Served s;
        const QByteArray wrong = test::get("/api/state?key=zzzzzzzzzzzzzzzzzzzzzzzzzz");
        test::RawClient first(s.port, wrong);
        QVERIFY(first.finish());
        std::vector<std::unique_ptr<test::RawClient>> held;
        for (int i = 0; i < s.server.limits().heldPerSender; ++i) {
            held.push_back(std::make_unique<test::RawClient>(s.port, wrong));
            QVERIFY(test::waitFor([] { return false; }, 30) || true);
        }
        test::RawClient refused(s.port, test::get("/api/state?key=" + RoomKey));
        QVERIFY(refused.finish());
        QCOMPARE(refused.status(), 503);
        s.time.advance(10000);
        for (auto &c : held) {
            QVERIFY(c->finish());
            QCOMPARE(c->status(), 403);
        }
    }

    // The viewers: each gets the snapshot, then every change; the one past the limit is
    // refused with a page saying so, the state is still served.
    void viewersUpToTheLimit()
    {
        RoomServer::Limits limits;
        limits.viewers = 3;
        Served s(limits);
        std::vector<std::unique_ptr<test::Viewer>> viewers;
        for (int i = 0; i < 3; ++i) {
            viewers.push_back(std::make_unique<test::Viewer>(s.port, RoomKey));
            QVERIFY(viewers.back()->waitForMessages(1));
            QCOMPARE(viewers.back()->raw.first(), Snapshot);
        }
        QCOMPARE(s.server.viewers(), 3);
        test::Viewer fourth(s.port, RoomKey);
        QVERIFY(test::waitFor([&] { return fourth.closed; }));
        QVERIFY(!fourth.connected);
        test::RawClient page(s.port, test::get("/?key=" + RoomKey));
        QVERIFY(page.finish());
        QCOMPARE(page.status(), 503);
        QVERIFY(page.body().contains("房间显示已满"));
        QVERIFY(page.body().contains("The room display is full"));
        test::RawClient state(s.port, test::get("/api/state?key=" + RoomKey));
        QVERIFY(state.finish());
        QCOMPARE(state.status(), 200);

        s.server.broadcast("{\"v\":1,\"type\":\"change\",\"seq\":1}");
        for (auto &v : viewers) {
            QVERIFY(v->waitForMessages(2));
            QCOMPARE(v->messages.at(1).value(QStringLiteral("seq")).toInt(), 1);
        }
        viewers.pop_back();
        QVERIFY(test::waitFor([&] { return s.server.viewers() == 2; }));
        QCOMPARE(s.server.mostViewers(), 3);
    }

    // A crowd that connects at once is taken in a few at each turn of the loop, so no turn
    // holds more than the limits' share of connections and handshakes; every viewer's first
    // message is the snapshot as it stands when it is taken in.
    void aCrowdIsTakenInAFewAtATurn()
    {
        RoomServer::Limits limits;
        limits.acceptsPerTurn = 3;
        limits.welcomesPerTurn = 2;
        Served s(limits);
        int welcomedInTurn = 0;
        int mostInATurn = 0;
        connect(&s.server, &RoomServer::viewersChanged, this,
                [&] { mostInATurn = std::max(mostInATurn, ++welcomedInTurn); });
        std::vector<std::unique_ptr<test::Viewer>> crowd;
        for (int i = 0; i < 12; ++i)
            crowd.push_back(std::make_unique<test::Viewer>(s.port, RoomKey));
        // One pass of the loop at a time, each with a snapshot of its own.
        int turns = 0;
        QElapsedTimer t;
        t.start();
        while (s.server.viewers() < 12 && t.elapsed() < 10000) {
            welcomedInTurn = 0;
            s.snapshot =
                "{\"v\":1,\"type\":\"snapshot\",\"seq\":" + QByteArray::number(++turns) + "}";
            QCoreApplication::processEvents();
        }
        QCOMPARE(s.server.viewers(), 12);
        QCOMPARE(mostInATurn, limits.welcomesPerTurn);
        QVERIFY(turns >= 12 / limits.welcomesPerTurn);
        for (auto &v : crowd) {
            QVERIFY(v->waitForMessages(1));
            QCOMPARE(v->messages.first().value(QStringLiteral("type")).toString(),
                     QStringLiteral("snapshot"));
        }
        // Taken in at different turns, they got the snapshots of their turns.
        QVERIFY(crowd.front()->raw.first() != crowd.back()->raw.first());
        QCOMPARE(s.server.arriving(), 0);

        // A new key reaches those still waiting too: nobody with the old key gets a stream.
        crowd.clear();
        QVERIFY(test::waitFor([&] { return s.server.viewers() == 0; }));
        for (int i = 0; i < 12; ++i)
            crowd.push_back(std::make_unique<test::Viewer>(s.port, RoomKey));
        for (t.restart(); s.server.arriving() == 0 && t.elapsed() < 10000;)
            QCoreApplication::processEvents();
        QVERIFY(s.server.arriving() > 0);
        s.server.setKey("bbbbbbbbbbbbbbbbbbbbbbbbbb");
        QCOMPARE(s.server.arriving(), 0);
        // Those still in the system's queue are refused by the key, later each time (on the
        // test's clock).
        for (auto &v : crowd)
            QVERIFY(test::waitFor([&] { return v->closed; }, 10000, [&] { s.time.advance(1000); }));
        QCOMPARE(s.server.viewers(), 0);
        for (auto &v : crowd)
            QVERIFY(!v->connected || v->closeCode == 1008);
    }

    // A stream whose handshake Qt's server is still answering when the key changes came with
    // the old key as well: it is closed once it is handed over, never kept as a viewer.
    void aNewKeyReachesAHandshakeUnderWay()
    {
        RoomServer::Limits limits;
        limits.welcomesPerTurn = 1;
        Served s(limits);
        std::vector<std::unique_ptr<test::Viewer>> crowd;
        for (int i = 0; i < 4; ++i)
            crowd.push_back(std::make_unique<test::Viewer>(s.port, RoomKey));
        // One pass of the loop at a time, until one has left the queue for Qt's handshake and
        // has not been handed over yet.
        QElapsedTimer t;
        t.start();
        const auto underWay = [&] { return 4 - s.server.arriving() - s.server.viewers(); };
        while (s.server.arriving() < 4 && t.elapsed() < 10000)
            QCoreApplication::processEvents();
        QCOMPARE(s.server.arriving(), 4);
        while (underWay() == 0 && s.server.viewers() == 0 && t.elapsed() < 10000)
            QCoreApplication::processEvents();
        QVERIFY(underWay() > 0);
        QCOMPARE(s.server.viewers(), 0);
        s.server.setKey("bbbbbbbbbbbbbbbbbbbbbbbbbb");
        for (auto &v : crowd)
            QVERIFY(test::waitFor([&] { return v->closed; }, 10000, [&] { s.time.advance(1000); }));
        QCOMPARE(s.server.viewers(), 0);
        for (auto &v : crowd) {
            QVERIFY(!v->connected || v->closeCode == 1008);
            QVERIFY(v->messages.isEmpty());
        }
    }

    // A new key closes the pages that hold the old one; the old key is refused from then on.
    void aNewKeyClosesThePagesOfTheOld()
    {
        Served s;
        test::Viewer v(s.port, RoomKey);
        QVERIFY(v.waitForMessages(1));
        s.server.setKey("bbbbbbbbbbbbbbbbbbbbbbbbbb");
        QVERIFY(test::waitFor([&] { return v.closed; }));
        QCOMPARE(v.closeCode, 1008);
        QCOMPARE(s.server.viewers(), 0);
        test::RawClient old(s.port, test::get("/api/state?key=" + RoomKey));
        QVERIFY(old.finish());
        QCOMPARE(old.status(), 403);
        test::Viewer renewed(s.port, "bbbbbbbbbbbbbbbbbbbbbbbbbb");
        QVERIFY(renewed.waitForMessages(1));
    }

    // A viewer that stops reading gets no backlog: once it reads again it is given a fresh
    // snapshot; one that does not read again is dropped. Neither holds the server.
    void aViewerThatFallsBehindGetsASnapshot_data()
    {
        QTest::addColumn<bool>("readsAgain");
        QTest::newRow("reads again") << true;
        QTest::newRow("never reads") << false;
    }
    void aViewerThatFallsBehindGetsASnapshot()
    {
        QFETCH(bool, readsAgain);
        RoomServer::Limits limits;
        limits.behindBytes = 64 * 1024;
        limits.sendBufferBytes = 16 * 1024;
        Served s(limits);
        QTcpSocket raw;
        raw.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        raw.setReadBufferSize(4096);
        raw.connectToHost(QHostAddress::LocalHost, s.port);
        QVERIFY(raw.waitForConnected(2000));
        raw.write(upgradeRequest(RoomKey));
        QVERIFY(test::waitFor([&] { return s.server.viewers() == 1; }));
        // Changes of 16 KiB each until the server counts the viewer as behind.
        QByteArray change = "{\"v\":1,\"type\":\"change\",\"seq\":1,\"pad\":\"" +
                            QByteArray(16 * 1024, 'x') + "\"}";
        int sent = 0;
        for (; sent < 400; ++sent) {
            s.server.broadcast(change);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        s.snapshot = "{\"v\":1,\"type\":\"snapshot\",\"seq\":400}";
        if (!readsAgain) {
            s.time.advance(s.server.limits().behindDropMs + 1000);
            QVERIFY(test::waitFor([&] { return s.server.viewers() == 0; }));
            return;
        }
        raw.setReadBufferSize(0);
        QByteArray got;
        QVERIFY(test::waitFor([&] {
            got += raw.readAll();
            const QList<QByteArray> frames = textFrames(got.mid(got.indexOf("\r\n\r\n") + 4));
            return !frames.isEmpty() && frames.last() == s.snapshot;
        }));
        const QList<QByteArray> frames = textFrames(got.mid(got.indexOf("\r\n\r\n") + 4));
        // Far fewer changes than were sent reached it: the rest was never queued.
        QVERIFY2(frames.size() < sent / 2, qPrintable(QString::number(frames.size())));
        QCOMPARE(frames.first(), Snapshot);
        QCOMPARE(s.server.viewers(), 1);
    }
};

TAVENRA_TEST(RoomServerTest)
#include "tst_roomserver.moc"

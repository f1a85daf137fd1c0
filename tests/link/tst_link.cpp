/*
 * Checks the way out and the way in of the link on fake transports. Going out, sendFrame() wraps a
 * payload in an envelope and reports it through frameSent, while sendRaw() passes bytes on
 * untouched; the net mode then picks serial port or UDP. Coming in, a block from the chosen
 * transport goes through a real dispatcher to a recording handler. Tests for the network must set
 * both the remote address and the net mode, which LinkFixture::network() does.
 */
#include "base/error.h"
#include "link/dispatcher.h"
#include "link/frame.h"
#include "link/link.h"
#include "support/bytes.h"
#include "support/fakes.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavenra;

namespace {

using test::bytes;

// A link on fake transports with a recording dispatcher behind it.
struct LinkFixture {
    LanguageState language;
    test::FakeSerialTransport serial;
    test::FakeUdpTransport udp;
    test::RecordingNotifier notifier;
    test::RecordingHandler handler;
    // The order of the members matters: the dispatcher is built from the handler's table, and the
    // link from everything above it.
    link::Dispatcher dispatcher{handler.table()};
    link::Link link{language, serial, udp, dispatcher, notifier};
    LinkFixture() { serial.open(QStringLiteral("/dev/fake")); }
    void network(const char *host, const QString &port)
    {
        link.setRemote(QLatin1String(host), port);
        link.setNetMode(1);
    }
};

}  // namespace

class LinkTest : public QObject {
    Q_OBJECT
private slots:
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("frame");
        // The byte before the closing FF is the low byte of 01 plus the payload bytes. Here, in
        // hex, 01 + 18 + 07 + 00 = 20.
        QTest::newRow("connect probe") << bytes("180700") << bytes("FE0118070020FF");
        QTest::newRow("quit stop") << bytes("183100") << bytes("FE011831004AFF");
        QTest::newRow("quit release") << bytes("180701") << bytes("FE0118070121FF");
        // In hex, 18 + E7 is FF, and the 01 makes it 100, of which 00 is kept.
        QTest::newRow("sum 255 wraps to 00") << bytes("18E7") << bytes("FE0118E700FF");
        QTest::newRow("FE and FF not escaped") << bytes("FEFF") << bytes("FE01FEFFFEFF");
        QTest::newRow("one byte") << bytes("18") << bytes("FE011819FF");
    }
    void envelope()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, frame);
        LinkFixture f;
        QSignalSpy echo(&f.link, &link::Link::frameSent);
        f.link.sendFrame(payload);
        QCOMPARE(f.serial.writtenData(), frame);
        QCOMPARE(echo.size(), 1);
        QCOMPARE(echo.at(0).at(0).toString(), link::hexPairs(frame));
    }

    void echoTextOfConnectProbe()
    {
        QCOMPARE(link::hexPairs(bytes("FE0118070020FF")), QStringLiteral("FE 01 18 07 00 20 FF "));
    }

    void sendFrameTakesFirstNBytes()
    {
        LinkFixture f;
        // The 55 filler would show up in the frame, or change its sum of 23, if more than the
        // first three bytes were used.
        QByteArray buf(300, '\x55');
        buf[0] = '\x18';
        buf[1] = '\x0A';
        buf[2] = '\x00';
        f.link.sendFrame(buf, 3);
        QCOMPARE(f.serial.writtenData(), bytes("FE01180A0023FF"));
    }

    void sendFrameRefusesBadCounts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("size");
        QTest::newRow("zero") << 0 << 10;
        QTest::newRow("negative") << -1 << 10;
        // The buffer is larger than the count, so only the upper limit can be the reason for the
        // refusal.
        QTest::newRow("250") << 250 << 300;
        QTest::newRow("past the buffer") << 11 << 10;
    }
    void sendFrameRefusesBadCounts()
    {
        QFETCH(int, n);
        QFETCH(int, size);
        LinkFixture f;
        QSignalSpy echo(&f.link, &link::Link::frameSent);
        QVERIFY_THROWS_EXCEPTION(tavenra::Error, f.link.sendFrame(QByteArray(size, '\x18'), n));
        // The refusal has to come before any output: no partial frame on the port and no echo of a
        // frame that never went out.
        QVERIFY(f.serial.writtenData().isEmpty());
        QCOMPARE(echo.size(), 0);
    }

    void sendFrame249IsTheLargest()
    {
        LinkFixture f;
        f.link.sendFrame(QByteArray(249, '\x01'), 249);
        // The envelope adds four bytes, FE and 01 in front and the sum and FF behind, so 249
        // becomes 253.
        QCOMPARE(f.serial.writtenData().size(), 253);
    }

    void rawGoesOutUnchangedWithoutEcho()
    {
        LinkFixture f;
        QSignalSpy echo(&f.link, &link::Link::frameSent);
        f.link.sendRaw(bytes("B1070B01C2"));
        f.link.sendRaw(bytes("FE002301"));
        QCOMPARE(f.serial.writtenData(), bytes("B1070B01C2FE002301"));
        QCOMPARE(echo.size(), 0);
    }

    void closedPortDropsWrites()
    {
        LinkFixture f;
        f.serial.close();
        // A closed port is not an error: the call returns normally and the frame is lost.
        f.link.sendFrame(bytes("180700"));
        QVERIFY(f.serial.writtenData().isEmpty());
    }

    void networkModeSendsOneDatagram()
    {
        LinkFixture f;
        f.network("127.0.0.2", QStringLiteral("9091"));
        f.link.sendFrame(bytes("180700"));
        f.link.sendRaw(bytes("FE002301"));
        QVERIFY(f.serial.writtenData().isEmpty());
        // Two calls give two datagrams; on the serial port the same bytes would run together.
        QCOMPARE(f.udp.sent.size(), 2);
        QCOMPARE(f.udp.sent[0].datagram, bytes("FE0118070020FF"));
        QCOMPARE(f.udp.sent[0].host, QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(f.udp.sent[0].port, quint16(9091));
        QCOMPARE(f.udp.sent[1].datagram, bytes("FE002301"));
    }

    void networkModeWithBadPortSendsNothing_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("letters") << QStringLiteral("90a0");
        QTest::newRow("empty") << QString();
        // This is one more than the largest 16-bit port number.
        QTest::newRow("too large") << QStringLiteral("65536");
        QTest::newRow("zero") << QStringLiteral("0");
    }
    void networkModeWithBadPortSendsNothing()
    {
        QFETCH(QString, port);
        LinkFixture f;
        // Setting a bad port is accepted quietly. The error comes with the first send, which must
        // not fall back to the serial port either.
        f.network("127.0.0.2", port);
        QVERIFY_THROWS_EXCEPTION(tavenra::Error, f.link.sendFrame(bytes("180700")));
        QVERIFY(f.udp.sent.isEmpty());
        QVERIFY(f.serial.writtenData().isEmpty());
    }

    void nothingGoesOutAfterShutDown()
    {
        LinkFixture f;
        f.link.shutDown();
        f.link.sendFrame(bytes("180700"));
        // A valid address and port are set after the shutdown, so switching to the network does
        // not open a way around it.
        f.network("127.0.0.2", QStringLiteral("9090"));
        f.link.sendRaw(bytes("BE020102010000"
                             "0D"));
        QVERIFY(f.serial.writtenData().isEmpty());
        QVERIFY(f.udp.sent.isEmpty());
    }

    void otherNetModeValuesMeanSerial()
    {
        LinkFixture f;
        f.link.setNetMode(2);
        f.link.sendRaw(bytes("B1FF1000C2"));
        QCOMPARE(f.serial.writtenData(), bytes("B1FF1000C2"));
        QVERIFY(f.udp.sent.isEmpty());
    }

    void serialBlocksAreCutTo2000()
    {
        LinkFixture f;
        // The block starts like a speech mode reply so that it gets a route and reaches the
        // handler, which keeps it in lastBlock. Of its 2048 bytes the last 48 are cut off.
        QByteArray block = bytes("FE18010A00000000000000");
        block.append(QByteArray(2048 - block.size(), '\x33'));
        f.serial.feedReceived(block);
        QCOMPARE(f.handler.lastBlock.size(), 2000);
        QCOMPARE(f.handler.lastBlock, block.left(2000));
    }

    void datagramsNeedNetModeAndTheCentralUnitsAddress()
    {
        LinkFixture f;
        const QHostAddress unit(QStringLiteral("127.0.0.2"));
        // The address is set but the net mode is not, so the first datagram comes from the right
        // sender while serial is still chosen.
        f.link.setRemote(unit.toString(), QStringLiteral("9090"));
        f.udp.feedReceived(bytes("FDEF0701"), unit);
        QVERIFY(f.handler.calls.isEmpty());  // serial link chosen: dropped

        f.link.setNetMode(1);
        f.udp.feedReceived(bytes("FDEF0701"), QHostAddress(QStringLiteral("127.0.0.9")));
        QVERIFY(f.handler.calls.isEmpty());  // a stranger: dropped

        f.udp.feedReceived(bytes("FDEF0701"), unit);
        // Exactly one call also shows that the two earlier datagrams were dropped and not held
        // back for later.
        QCOMPARE(f.handler.calls, QStringList{QStringLiteral("mic 7 1")});
    }
};

TAVENRA_TEST(LinkTest)
#include "tst_link.moc"

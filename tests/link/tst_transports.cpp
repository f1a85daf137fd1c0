#include "base/error.h"
#include "base/time.h"
#include "link/blockassembler.h"
#include "link/dispatcher.h"
#include "link/frame.h"
#include "link/link.h"
#include "link/portlist.h"
#include "link/portsearch.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"
#include "link/serialreader.h"
#include "support/bytes.h"
#include "support/fakes.h"
#include "support/pty.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "support/virtualtime.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

using namespace tavenra;

namespace {

using test::bytes;

// Collects blocks with the time each arrived.
struct BlockLog {
    QList<QByteArray> blocks;
    QList<qint64> at;
    QElapsedTimer clock;
    BlockLog() { clock.start(); }
    void add(const QByteArray &b)
    {
        blocks << b;
        at << clock.elapsed();
    }
};

}  // namespace

class TransportTest : public QObject {
    Q_OBJECT
private slots:
    // A block ends 100 ms after its last byte, however the bytes came.
    void blocksEndAfterSilence()
    {
        test::VirtualTime time;
        link::BlockAssembler assembler(time);
        QList<QPair<qint64, QByteArray>> blocks;
        connect(&assembler, &link::BlockAssembler::block, this,
                [&](const QByteArray &b) { blocks << qMakePair(time.now(), b); });

        assembler.feed(bytes("FDEF"));
        time.advance(99);
        assembler.feed(bytes("0701"));  // 99 ms of silence: the same block
        time.advance(99);
        QVERIFY(blocks.isEmpty());
        time.advance(1);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0].first, 199);
        QCOMPARE(blocks[0].second, bytes("FDEF0701"));

        assembler.feed(bytes("B2090A02"));
        assembler.reset();  // the port closed: the partial block is gone
        time.advance(500);
        QCOMPARE(blocks.size(), 1);
    }

    void blocksAreCutAt2048()
    {
        test::VirtualTime time;
        link::BlockAssembler assembler(time);
        QList<QByteArray> blocks;
        connect(&assembler, &link::BlockAssembler::block, this,
                [&](const QByteArray &b) { blocks << b; });
        assembler.feed(QByteArray(5000, '\x44'));
        QCOMPARE(blocks.size(), 2);  // two full blocks at once, the rest after the silence
        time.advance(100);
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0].size(), 2048);
        QCOMPARE(blocks[1].size(), 2048);
        QCOMPARE(blocks[2].size(), 5000 - 4096);
    }

    // The real serial transport on a pseudo-terminal, on the real clock.
    void serialBlocksEndAfterSilence()
    {
        test::Pty pty;
        QVERIFY(pty.isValid());
        RealTime time;
        link::QtSerialTransport serial;
        serial.open(pty.slavePath());
        BlockLog log;
        connect(&serial, &link::SerialTransport::blockReceived, this,
                [&](const QByteArray &b) { log.add(b); });

        // Pieces 40 ms apart belong to one block; 250 ms of silence starts the next.
        pty.write(bytes("FDEF"));
        time.delay(40);
        pty.write(bytes("0701"));
        QTRY_COMPARE_WITH_TIMEOUT(log.blocks.size(), 1, 2000);
        pty.write(bytes("B2090A02"));
        QTRY_COMPARE_WITH_TIMEOUT(log.blocks.size(), 2, 2000);

        QCOMPARE(log.blocks[0], bytes("FDEF0701"));
        QCOMPARE(log.blocks[1], bytes("B2090A02"));
        // The first block closed at least 100 ms after its last byte.
        QVERIFY2(log.at[0] >= 140 && log.at[0] < 1700, qPrintable(QString::number(log.at[0])));
    }

    // Two answers 150 ms apart stay two blocks while the window thread is held up: the
    // silence between them is measured as they arrive, not when the loop gets to them.
    void busyWindowThreadKeepsBlocksApart()
    {
        test::Pty pty;
        QVERIFY(pty.isValid());
        link::QtSerialTransport serial;
        serial.open(pty.slavePath());
        QList<QByteArray> blocks;
        connect(&serial, &link::SerialTransport::blockReceived, this,
                [&](const QByteArray &b) { blocks << b; });

        std::thread device([&] {
            pty.write(bytes("B2030A01"));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            pty.write(bytes("B2050A02"));
        });
        QThread::msleep(500);  // a plain pause on the window thread
        device.join();
        QTRY_COMPARE_WITH_TIMEOUT(blocks.size(), 2, 2000);
        QCOMPARE(blocks[0], bytes("B2030A01"));
        QCOMPARE(blocks[1], bytes("B2050A02"));
    }

    // The port search opens and closes ports in quick turns: the reader's thread ends each
    // time, also when it is closed before it ever ran.
    void quickOpenAndCloseEndsTheReader()
    {
        test::Pty pty;
        link::QtSerialTransport serial;
        for (int i = 0; i < 100; ++i) {
            serial.open(pty.slavePath());
            QVERIFY(serial.isOpen());
            serial.close();
            QVERIFY(!serial.isOpen());
        }
        serial.open(pty.slavePath());
        QSignalSpy blocks(&serial, &link::SerialTransport::blockReceived);
        pty.write(bytes("FDEF0701"));
        QTRY_COMPARE_WITH_TIMEOUT(blocks.size(), 1, 2000);
    }

    void serialBlocksAreCappedAt2048AndDispatchSeesAt2000()
    {
        test::Pty pty;
        RealTime time;
        link::QtSerialTransport serial;
        serial.open(pty.slavePath());
        LanguageState language;
        test::FakeUdpTransport udp;
        test::RecordingNotifier notifier;
        test::RecordingHandler handler;
        link::Dispatcher dispatcher(handler.table());
        link::Link linkUnderTest(language, serial, udp, dispatcher, notifier);
        BlockLog log;
        connect(&serial, &link::SerialTransport::blockReceived, this,
                [&](const QByteArray &b) { log.add(b); });

        QByteArray burst = bytes("FE18010A01000000000305");
        burst.append(QByteArray(3000 - burst.size(), '\x44'));
        pty.write(burst);
        QTRY_COMPARE_WITH_TIMEOUT(log.blocks.size(), 2, 2000);
        QCOMPARE(log.blocks[0].size(), 2048);
        QCOMPARE(log.blocks[1].size(), 3000 - 2048);
        QCOMPARE(log.blocks[0] + log.blocks[1], burst);
        QCOMPARE(handler.lastBlock, burst.left(2000));
    }

    void serialWritesKeepTheirOrder()
    {
        test::Pty pty;
        RealTime time;
        link::QtSerialTransport serial;
        serial.open(pty.slavePath());
        QByteArray expected;
        for (int i = 0; i < 50; ++i) {
            const QByteArray m = QByteArray::fromHex("B1") + char(i) + bytes("0B01C2");
            serial.write(m);
            expected += m;
        }
        QCOMPARE(pty.read(int(expected.size()), 3000), expected);
        serial.close();
        serial.write(bytes("B1FF1000C2"));  // closed: dropped
        QVERIFY(pty.read(1, 200).isEmpty());
    }

    // Closing waits until what was written has left the wire: the port's earlier settings
    // come back at close, and the last bytes (the quit sequence) must still go out at 2400.
    void closeDrainsTheOutputFirst()
    {
        test::Pty pty;
        RealTime time;
        QList<bool> portOpen;  // at each drain: the port still open
        const link::QtSerialTransport *port = nullptr;
        link::QtSerialTransport serial(nullptr, [&portOpen, &port](int handle) {
            // A handle of the open port: the drain comes before the close.
            portOpen << (::fcntl(handle, F_GETFD) != -1 && port->isOpen());
        });
        port = &serial;
        QSignalSpy discarded(&serial, &link::SerialTransport::outputDiscarded);
        serial.open(pty.slavePath());
        serial.write(link::envelope(QByteArray::fromHex("180701")));
        QVERIFY(portOpen.isEmpty());
        serial.close();
        QCOMPARE(portOpen, QList<bool>{true});
        QCOMPARE(pty.read(7, 1000), link::envelope(QByteArray::fromHex("180701")));
        serial.close();  // already closed: nothing to drain
        QCOMPARE(portOpen.size(), 1);
        QCOMPARE(discarded.size(), 0);
    }

    // A wedged device never takes its bytes, and the drain would wait for ever: the close
    // waits its second, then closes anyway and says that the bytes were discarded.
    void closeGivesUpOnAWedgedDevice()
    {
        test::Pty pty;
        struct Wedge {
            QSemaphore release;
            std::atomic<bool> ended{false};
        };
        const auto wedge = std::make_shared<Wedge>();
        link::QtSerialTransport serial(nullptr, [wedge](int) {
            wedge->release.tryAcquire(1, 20000);
            wedge->ended = true;
        });
        QSignalSpy discarded(&serial, &link::SerialTransport::outputDiscarded);
        serial.open(pty.slavePath());
        serial.write(link::envelope(QByteArray::fromHex("180701")));
        QElapsedTimer clock;
        clock.start();
        serial.close();
        const qint64 waited = clock.elapsed();
        QVERIFY2(!wedge->ended, "the close waited for the drain to end");
        QVERIFY(!serial.isOpen());
        QVERIFY2(waited >= link::QtSerialTransport::DrainTimeoutMs,
                 qPrintable(QString::number(waited)));
        QCOMPARE(discarded.size(), 1);
        QCOMPARE(discarded.at(0).at(0).toString(), pty.slavePath());
        wedge->release.release();
        QTRY_VERIFY_WITH_TIMEOUT(wedge->ended, 5000);
        // The port opens again and works.
        serial.open(pty.slavePath());
        serial.write(bytes("B1FF1000C2"));
        QVERIFY(pty.read(5, 2000).endsWith(bytes("B1FF1000C2")));
    }

    // While the window thread is behind, the reader keeps at most its limit of bytes waiting
    // for it (the transport's is 8 KiB) and leaves the rest with the driver; once the window
    // thread takes what waits, it reads on, and nothing is lost.
    void readerLeavesTheRestWithTheDriver()
    {
        int ends[2];
        QVERIFY(::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0);
        const int limit = int(link::QtSerialTransport::ReadBufferBytes);
        QCOMPARE(limit, 8192);
        QByteArray sent;
        for (int i = 0; i < 48 * 1024; ++i)
            sent += char(i * 7 % 251);
        QCOMPARE(::write(ends[1], sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
        const auto waitingInPipe = [&] {
            int n = -1;
            ::ioctl(ends[0], FIONREAD, &n);
            return n;
        };
        QList<QByteArray> blocks;
        QMutex lock;
        {
            // Counted on the reader's thread, as it hands them on; the window thread takes none.
            QObject onReaderThread;
            link::SerialReader reader(::fcntl(ends[0], F_DUPFD_CLOEXEC, 0), limit, &onReaderThread,
                                      [&](const QByteArray &b) {
                                          const QMutexLocker locked(&lock);
                                          blocks << b;
                                      });
            onReaderThread.moveToThread(&reader);
            reader.start();
            QTRY_VERIFY_WITH_TIMEOUT(waitingInPipe() <= sent.size() - limit, 5000);
            QThread::msleep(300);  // time to read on, were it to
            // It read up to its limit, and no further than one read past it.
            const int read = int(sent.size()) - waitingInPipe();
            QVERIFY2(read >= limit && read <= limit + 4096, qPrintable(QString::number(read)));

            // The window thread takes what waits: the reader goes on to the end.
            qint64 taken = 0;
            QElapsedTimer clock;
            clock.start();
            while (taken < sent.size() && clock.elapsed() < 10000) {
                qint64 now = 0;
                {
                    const QMutexLocker locked(&lock);
                    for (const QByteArray &b : blocks)
                        now += b.size();
                }
                reader.taken(now - taken);
                taken = now;
                QThread::msleep(20);
            }
        }
        ::close(ends[0]);
        ::close(ends[1]);
        QCOMPARE(blocks.join(), sent);
    }

    void openingAMissingDeviceFails()
    {
        RealTime time;
        link::QtSerialTransport serial;
        QVERIFY_THROWS_EXCEPTION(tavenra::Error,
                                 serial.open(QStringLiteral("/dev/does-not-exist-7")));
        QVERIFY(!serial.isOpen());
    }

    void udpRoundTripOnLoopback()
    {
        // The console's socket on every local address; a peer on 127.0.0.2 at the same port.
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0,
                          QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        const quint16 port = peer.localPort();
        link::QtUdpTransport udp;
        udp.bind(port);
        QVERIFY(udp.isBound());
        udp.setPeer(QHostAddress(QStringLiteral("127.0.0.2")), port);
        QSignalSpy got(&udp, &link::Transport::blockReceived);

        udp.write(bytes("FE0118070020FF"));
        QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 2000);
        QByteArray in(int(peer.pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        peer.readDatagram(in.data(), in.size(), &from, &fromPort);
        QCOMPARE(in, bytes("FE0118070020FF"));
        QCOMPARE(fromPort, port);

        QByteArray big(2500, '\x11');
        peer.writeDatagram(bytes("FE180107010203"), from, fromPort);
        peer.writeDatagram(big, from, fromPort);
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 2000);
        QCOMPARE(got.at(0).at(0).toByteArray(), bytes("FE180107010203"));
        QCOMPARE(got.at(1).at(0).toByteArray().size(), 2500);  // the link cuts it, not the socket
    }

    // The socket takes datagrams from every address: the transport hands on only the central
    // unit's, from whatever port, and none before it knows the unit's address.
    void udpTakesOnlyTheCentralUnitsDatagrams()
    {
        const QHostAddress unit(QStringLiteral("127.0.0.2"));
        QUdpSocket central;
        QVERIFY(central.bind(unit, 0,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        QUdpSocket otherPort;
        QVERIFY(otherPort.bind(unit, 0));
        link::QtUdpTransport udp;
        udp.bind(central.localPort());
        QList<QByteArray> got;
        connect(&udp, &link::Transport::blockReceived, this,
                [&](const QByteArray &d) { got << d; });
        const auto sendAll = [&](char n) {
            central.writeDatagram(QByteArray("\xFD\xEF\x01", 3) + n, QHostAddress::LocalHost,
                                  udp.boundPort());
            stranger.writeDatagram(QByteArray("\xFD\xEF\x02", 3) + n, QHostAddress::LocalHost,
                                   udp.boundPort());
            otherPort.writeDatagram(QByteArray("\xFD\xEF\x03", 3) + n, QHostAddress::LocalHost,
                                    udp.boundPort());
        };

        sendAll('\x00');  // no central unit known yet: nothing taken
        QTest::qWait(200);
        QVERIFY(got.isEmpty());

        udp.setPeer(unit, central.localPort());
        sendAll('\x01');
        sendAll('\x02');
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 4, 2000);
        QTest::qWait(200);  // a stranger's datagram would show now
        QCOMPARE(got, (QList<QByteArray>{bytes("FDEF0101"), bytes("FDEF0301"), bytes("FDEF0102"),
                                         bytes("FDEF0302")}));

        udp.setPeer(std::nullopt, 0);  // an address that cannot be used takes nothing
        sendAll('\x03');
        QTest::qWait(200);
        QCOMPARE(got.size(), 4);
    }

    void udpPortInUseIsAnError()
    {
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        link::QtUdpTransport udp;
        QVERIFY_THROWS_EXCEPTION(tavenra::Error, udp.bind(other.localPort()));
        QVERIFY(!udp.isBound());
    }

    void searchListFromEnvironmentOrMachine()
    {
        QCOMPARE(link::serialSearchList(QStringLiteral(" /dev/a , /dev/b,,"),
                                        {QStringLiteral("/dev/x")}),
                 (QStringList{QStringLiteral("/dev/a"), QStringLiteral("/dev/b")}));
        QCOMPARE(link::serialSearchList(
                     QString(), {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")}),
                 (QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}));
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many << QStringLiteral("/dev/p%1").arg(i, 2, 10, QLatin1Char('0'));
        QCOMPARE(link::serialSearchList(many.join(QLatin1Char(',')), {}).size(), 24);
    }

    // On the real clock against the simulator: a silent port is probed for 2.4 s and left;
    // the answering port is found in 1.4 s; once connected, no port is opened again.
    void searchSkipsASilentPortAndStopsAtTheAnsweringOne()
    {
        test::Pty silent;
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        RealTime time;
        LanguageState language;
        link::QtSerialTransport serial;
        test::FakeUdpTransport udp;
        test::RecordingNotifier notifier;
        // The console's own wiring of the connect reply, and nothing else.
        test::RecordingHandler handler;
        link::ReceiveOwners owners = handler.table();
        link::Link *linkInUse = nullptr;
        owners.connectReply = [&](quint8 p, quint8 q, quint8 r) {
            linkInUse->connectReply(p, q, r);
        };
        link::Dispatcher dispatcher(owners);
        link::Link linkUnderTest(language, serial, udp, dispatcher, notifier);
        linkInUse = &linkUnderTest;
        QSignalSpy status(&linkUnderTest, &link::Link::linkStatus);

        link::PortSearch search(
            serial, linkUnderTest, time,
            {silent.slavePath(), sim.ptyPath(), QStringLiteral("/dev/never-opened")});
        QElapsedTimer clock;
        clock.start();
        search.tryPort(1);
        const qint64 silentMs = clock.elapsed();
        QCOMPARE(linkUnderTest.state().DeviceConnected, 0);
        // Three probes went to the silent port.
        QCOMPARE(silent.read(21, 500), bytes("FE0118070020FF").repeated(3));

        clock.restart();
        search.tryPort(2);
        const qint64 answeredMs = clock.elapsed();
        QCOMPARE(linkUnderTest.state().DeviceConnected, -1);
        QCOMPARE(serial.device(), sim.ptyPath());
        QVERIFY(serial.isOpen());
        QCOMPARE(status.size(), 1);
        // The silent port took its three probes (2.4 s), the answering one one probe (1.4 s).
        qInfo("silent probe %lld ms; answering probe %lld ms", silentMs, answeredMs);
        QVERIFY2(silentMs >= 2400 && silentMs < 2400 + 1500, qPrintable(QString::number(silentMs)));
        QVERIFY2(answeredMs >= 1400 && answeredMs < 1400 + 1500,
                 qPrintable(QString::number(answeredMs)));
        QCOMPARE(sim.count(QRegularExpression(QStringLiteral("^FRAME 18 07 00"))), 1);
        // A connected console searches no further.
        search.run();
        QCOMPARE(serial.device(), sim.ptyPath());
    }
};

TAVENRA_TEST(TransportTest)
#include "tst_transports.moc"

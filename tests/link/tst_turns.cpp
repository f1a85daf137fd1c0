#include "link/blockqueue.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"
#include "link/transport.h"
#include "support/pty.h"
#include "support/registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <chrono>
#include <thread>

using namespace tavenra;

namespace {

// Turns the event loop one turn at a time until total blocks arrived (or 20 s passed), and
// gives how many arrived in each turn that brought any.
QList<int> arrivalsPerTurn(const QList<QByteArray> &arrived, qsizetype total)
{
    QList<int> turns;
    QElapsedTimer clock;
    clock.start();
    while (arrived.size() < total && clock.elapsed() < 20000) {
        const qsizetype before = arrived.size();
        QCoreApplication::processEvents();
        if (arrived.size() > before)
            turns << int(arrived.size() - before);
    }
    return turns;
}

int most(const QList<int> &counts)
{
    int m = 0;
    for (int c : counts)
        m = qMax(m, c);
    return m;
}

QByteArray numbered(int n) { return QByteArray("\xFD\xEF", 2) + char(n % 256) + char(n / 256); }

}  // namespace

// A flood of received blocks is handed on a bounded number at a time, so the event loop
// gets its turn between them (timers, paced walks, repaints, the records' commit); every
// block arrives, in order.
class ReceiveTurnTest : public QObject {
    Q_OBJECT
private slots:
    void queueHandsOnABoundedNumberPerTurn()
    {
        QList<QByteArray> arrived;
        link::BlockQueue queue([&](const QByteArray &b) { arrived << b; });
        const int total = 3 * link::BlocksPerTurn + 5;
        QList<QByteArray> sent;
        for (int n = 0; n < total; ++n) {
            sent << numbered(n);
            queue.push(sent.last());
        }
        QVERIFY(arrived.isEmpty());  // only from the loop
        const QList<int> turns = arrivalsPerTurn(arrived, total);
        QCOMPARE(turns,
                 (QList<int>{link::BlocksPerTurn, link::BlocksPerTurn, link::BlocksPerTurn, 5}));
        QCOMPARE(arrived, sent);
        QVERIFY(queue.isEmpty());

        // Cleared (the port closed): what waited is gone, and the queue goes on afterwards.
        queue.push(numbered(1));
        queue.clear();
        queue.push(numbered(2));
        arrived.clear();
        QCOMPARE(arrivalsPerTurn(arrived, 1), QList<int>{1});
        QCOMPARE(arrived, QList<QByteArray>{numbered(2)});
    }

    // The window thread held up (a plain pause) while the serial reader ends block after
    // block: they are handed on over several turns, not all in one.
    void serialBlocksAfterAPause()
    {
        test::Pty pty;
        QVERIFY(pty.isValid());
        link::QtSerialTransport serial;
        serial.open(pty.slavePath());
        QList<QByteArray> arrived;
        connect(&serial, &link::SerialTransport::blockReceived, this,
                [&](const QByteArray &b) { arrived << b; });

        // Each block ends after 100 ms of silence: one every 150 ms (a reader thread held up
        // on a loaded machine may still join two; there are blocks to spare).
        const int total = link::BlocksPerTurn + 16;
        QByteArray sent;
        std::thread device([&] {
            for (int n = 0; n < total; ++n) {
                pty.write(numbered(n));
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        });
        device.join();
        for (int n = 0; n < total; ++n)
            sent += numbered(n);
        QThread::msleep(300);  // the last block ends; the loop has not run meanwhile
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        QList<int> turns;
        while (got.size() < sent.size() && clock.elapsed() < 20000) {
            const qsizetype before = arrived.size();
            QCoreApplication::processEvents();
            for (qsizetype i = before; i < arrived.size(); ++i)
                got += arrived[i];
            if (arrived.size() > before)
                turns << int(arrived.size() - before);
        }
        QCOMPARE(got, sent);
        QVERIFY2(arrived.size() > link::BlocksPerTurn, qPrintable(QString::number(arrived.size())));
        QVERIFY2(most(turns) <= link::BlocksPerTurn, qPrintable(QString::number(most(turns))));
    }

    // Datagrams that wait in the socket are read a bounded number per turn; the rest are
    // read at the next turns, even when no new datagram comes.
    void datagramsWaitingInTheSocket()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0,
                          QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        link::QtUdpTransport udp;
        udp.bind(peer.localPort());
        udp.setPeer(QHostAddress(QStringLiteral("127.0.0.2")), peer.localPort());
        QList<QByteArray> arrived;
        connect(&udp, &link::Transport::blockReceived, this,
                [&](const QByteArray &d) { arrived << d; });

        const int total = 3 * link::BlocksPerTurn + 5;
        QList<QByteArray> sent;
        for (int n = 0; n < total; ++n) {
            sent << numbered(n);
            QCOMPARE(peer.writeDatagram(sent.last(), QHostAddress::LocalHost, peer.localPort()),
                     qint64(4));
        }
        const QList<int> turns = arrivalsPerTurn(arrived, total);
        QCOMPARE(arrived, sent);
        QVERIFY2(most(turns) <= link::BlocksPerTurn, qPrintable(QString::number(most(turns))));
    }
};

TAVENRA_TEST(ReceiveTurnTest)
#include "tst_turns.moc"

#include "app/core.h"
#include "link/qtudptransport.h"
#include "support/fakes.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "support/speed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <unistd.h>

using namespace tavenra;

namespace {

constexpr int FloodBlocks = 100000;

qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> f = statm.readAll().split(' ');
    return f.size() > 1 ? f[1].toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
    return probe.localPort();
}

}  // namespace

// The central unit floods the network link with mixed blocks.
class FloodTest : public QObject {
    Q_OBJECT
private slots:
    void floodOverUdp()
    {
        QTemporaryDir dir;
        test::FakeSerialTransport serial;
        link::QtUdpTransport udp;
        test::RecordingNotifier notifier;
        app::Core core(serial, udp, notifier);
        core.openSettings(dir.path() + QLatin1Char('/'));

        // What reaches the console from the simulator, counted beside the link.
        int received = 0;
        connect(&udp, &link::UdpTransport::datagramReceived, this,
                [&](const QByteArray &, const QHostAddress &sender) {
                    if (sender == QHostAddress(QStringLiteral("127.0.0.2")))
                        ++received;
                });

        const quint16 port = freeUdpPort();
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--udp"), QString::number(port),
                           QStringLiteral("--flood"), QString::number(FloodBlocks)}));

        // The loop's lag: how late a precise 10 ms timer fires while the flood runs.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QElapsedTimer sinceTick;
        qint64 worstLag = 0;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (sinceTick.isValid())
                worstLag = qMax(worstLag, sinceTick.elapsed() - 10);
            sinceTick.start();
        });

        const qint64 rssBefore = residentKiB();
        QElapsedTimer clock;
        clock.start();
        ticker.start(10);
        // The connect probe is the first datagram the simulator sees: the flood follows it.
        core.network().connectNetwork(QStringLiteral("127.0.0.2"), QString::number(port));
        const QRegularExpression sent(QStringLiteral("^FLOOD sent (\\d+) blocks"));
        const QRegularExpression last(QStringLiteral("^FLOOD last "));
        while (sim.count(last) == 0 && clock.elapsed() < 50000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString sentLine = sim.waitForLine(sent, 0);
        QVERIFY2(!sentLine.isEmpty(), "the flood did not end");
        const int sentBlocks = sent.match(sentLine).captured(1).toInt();
        QCOMPARE(sentBlocks, FloodBlocks);
        // The connect reply and every block of the flood.
        QTRY_COMPARE_WITH_TIMEOUT(received, FloodBlocks + 1, 10000);
        ticker.stop();
        const qint64 floodMs = clock.elapsed();
        const qint64 rssAfter = residentKiB();
        qInfo("flood of %d blocks: %lld ms, worst loop lag %lld ms, RSS %lld -> %lld KiB",
              FloodBlocks, floodMs, worstLag, rssBefore, rssAfter);

        // The sanitized build keeps freed memory in quarantine and runs several times slower;
        // there the leak checker stands in for the memory bound.
        if (test::speedBoundsChecked) {
            QVERIFY2(worstLag < 100, qPrintable(QStringLiteral("lag %1 ms").arg(worstLag)));
            QVERIFY(rssAfter <= rssBefore + rssBefore / 10);
        }

        // Every status report applied: each address shows the last state the simulator sent
        // for it (01 and 03 open, 00 and 02 closed).
        const QString states = sim.waitForLine(last, 0).mid(11);
        int checked = 0;
        for (const QString &item : states.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int address = item.section(QLatin1Char(':'), 0, 0).toInt();
            const int status = item.section(QLatin1Char(':'), 1, 1).toInt();
            QCOMPARE(int(core.state().MicOpen[size_t(address)]),
                     (status == 1 || status == 3) ? 1 : 0);
            ++checked;
        }
        QCOMPARE(checked, 256);
        QVERIFY2(notifier.errors.isEmpty(), qPrintable(notifier.errors.join(QLatin1Char('\n'))));
    }
};

TAVENRA_TEST(FloodTest)
#include "tst_flood.moc"

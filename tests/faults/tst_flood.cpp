#include "base/time.h"
#include "core/core.h"
#include "link/qtudptransport.h"
#include "support/fakes.h"
#include "support/recordsdb.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "support/udp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <map>

#include <unistd.h>

using namespace tavenra;

namespace {

constexpr int FloodBlocks = 100000;

using test::freeUdpPort;

}  // namespace

// The central unit floods the network link with mixed blocks during a meeting: not one is
// lost, each reaches its owner, and the meeting records follow every microphone (the loop's
// lag, the memory it takes and the cost of recording are measured in bench/).
class FloodTest : public QObject {
    Q_OBJECT
private slots:
    void floodOverUdp()
    {
        QTemporaryDir dir;
        RealTime time;
        test::FakeSerialTransport serial;
        link::QtUdpTransport udp;
        test::RecordingNotifier notifier;
        core::Core core(core::CoreOptions{dir.path() + QLatin1Char('/'), {}}, serial, udp, notifier,
                        time);
        core.beginMeeting();

        // What reaches the console from the simulator, counted beside the link (the transport
        // hands on only the central unit's datagrams).
        int received = 0;
        connect(&udp, &link::Transport::blockReceived, this,
                [&](const QByteArray &) { ++received; });

        const quint16 port = freeUdpPort();
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--udp"), QString::number(port),
                           QStringLiteral("--flood"), QString::number(FloodBlocks)}));

        QElapsedTimer clock;
        clock.start();
        // The connect probe is the first datagram the simulator sees: the flood follows it.
        core.network().connectNetwork(QStringLiteral("127.0.0.2"), QString::number(port));
        const QRegularExpression sent(QStringLiteral("^FLOOD sent (\\d+) blocks"));
        const QRegularExpression last(QStringLiteral("^FLOOD last "));
        while (sim.count(last) == 0 && clock.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString sentLine = sim.waitForLine(sent, 0);
        QVERIFY2(!sentLine.isEmpty(), "the flood did not end");
        const int sentBlocks = sent.match(sentLine).captured(1).toInt();
        QCOMPARE(sentBlocks, FloodBlocks);
        // The connect reply and every block of the flood.
        QTRY_COMPARE_WITH_TIMEOUT(received, FloodBlocks + 1, 10000);
        qInfo("flood of %d blocks: %lld ms", FloodBlocks, clock.elapsed());

        // Every status report applied: each address shows the last state the simulator sent
        // for it (01 and 03 open, 00 and 02 closed).
        const QString states = sim.waitForLine(last, 0).mid(11);
        int checked = 0;
        for (const QString &item : states.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int address = item.section(QLatin1Char(':'), 0, 0).toInt();
            const int status = item.section(QLatin1Char(':'), 1, 1).toInt();
            QCOMPARE(int(core.micPanel().state().MicOpen[size_t(address)]),
                     (status == 1 || status == 3) ? 1 : 0);
            ++checked;
        }
        QCOMPARE(checked, 256);

        // The records end each unit where the panel ends it: the last speech event of an open
        // microphone is its opening, of a closed one its closing (or there is none).
        core.records().commit();
        std::map<int, QString> lastEvent;
        for (const QString &row : test::recordRows(
                 dir.filePath(QStringLiteral("records.db")),
                 QStringLiteral("select unit, kind from events e where kind in (5, 6) and id = "
                                "(select max(id) from events where unit = e.unit and kind in "
                                "(5, 6))")))
            lastEvent[row.section(QLatin1Char('|'), 0, 0).toInt()] =
                row.section(QLatin1Char('|'), 1);
        for (int address = 0; address < 256; ++address) {
            const bool open = core.micPanel().state().MicOpen[size_t(address)] != 0;
            const QString last =
                lastEvent.count(address) ? lastEvent[address] : QStringLiteral("6");
            QCOMPARE(last, open ? QStringLiteral("5") : QStringLiteral("6"));
        }
        QVERIFY2(notifier.errors.isEmpty(), qPrintable(notifier.errors.join(QLatin1Char('\n'))));
    }
};

TAVENRA_TEST(FloodTest)
#include "tst_flood.moc"

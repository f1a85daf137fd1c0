#include "core/core.h"
#include "link/portsearch.h"
#include "support/fakes.h"
#include "support/registry.h"
#include "support/simtransport.h"
#include "support/virtualtime.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

// The windowless console on both transports of a central unit simulated in this process.
struct SimulatedLink {
    QTemporaryDir dir;
    test::VirtualTime time;
    test::SimTransport sim{time};
    test::RecordingNotifier notifier;
    core::Core core{
        core::CoreOptions{dir.path() + QLatin1Char('/'), {test::SimTransport::device()}},
        sim.serial(), sim.udp(), notifier, time};
};

const QRegularExpression probe(QStringLiteral("^FRAME 18 07 00 "));

}  // namespace

// The console's side of a line that misbehaves, against the simulator's central unit.
class SimulatedLinkTest : public QObject {
    Q_OBJECT
private slots:
    // The port search probes until an answer gets through whole: a reply lost or cut on the
    // way is no answer, two replies read as one block still are.
    void searchThroughAFaultyLine_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("probes");
        QTest::addColumn<bool>("connected");
        QTest::newRow("none") << QString() << 1 << true;
        QTest::newRow("silent") << QStringLiteral("silent") << 3 << false;
        QTest::newRow("first reply lost") << QStringLiteral("drop") << 2 << true;
        QTest::newRow("first reply cut in two") << QStringLiteral("split") << 2 << true;
        QTest::newRow("two replies in one block") << QStringLiteral("join") << 2 << true;
    }
    void searchThroughAFaultyLine()
    {
        QFETCH(QString, fault);
        QFETCH(int, probes);
        QFETCH(bool, connected);
        SimulatedLink f;
        QVERIFY(f.sim.valid());
        if (fault == QLatin1String("silent"))
            f.sim.silent = true;
        else if (fault == QLatin1String("drop"))
            f.sim.dropReplies(1);
        else if (fault == QLatin1String("split"))
            f.sim.splitNextReply(4);
        else if (fault == QLatin1String("join"))
            f.sim.joinNextReplies(2);
        QSignalSpy status(&f.core.link(), &link::Link::linkStatus);

        link::PortSearch search(f.sim.serial(), f.core.link(), f.time,
                                {test::SimTransport::device()});
        search.run();
        QCOMPARE(f.sim.count(probe), probes);
        QCOMPARE(f.core.link().state().DeviceConnected, connected ? -1 : 0);
        QCOMPARE(status.size(), connected ? 1 : 0);
    }

    // The central unit answers the address query; the same answer from another sender is
    // not taken.
    void networkLinkTakesOnlyTheCentralUnit()
    {
        SimulatedLink f;
        QSignalSpy address(&f.core, &core::Core::networkAddressReceived);
        f.core.network().connectNetwork(test::SimTransport::address().toString(),
                                        QStringLiteral("9090"));
        f.time.advance(1000);
        QCOMPARE(f.core.link().state().DeviceConnected, -1);

        f.sim.replyFrom(QHostAddress(QStringLiteral("127.0.0.3")));
        f.core.network().queryAddress();
        f.time.advance(1000);
        QCOMPARE(f.sim.count(QRegularExpression(QStringLiteral("^NET .* address query"))), 1);
        QCOMPARE(address.size(), 0);

        f.sim.replyFrom(test::SimTransport::address());
        f.core.network().queryAddress();
        f.time.advance(1000);
        QCOMPARE(address.size(), 1);
        QCOMPARE(address.at(0).at(3).toInt(), 100);  // 192.168.1.100, the unit's own
    }
};

TAVENRA_TEST(SimulatedLinkTest)
#include "tst_simlink.moc"

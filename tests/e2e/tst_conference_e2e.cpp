// The conference logic of the windowless console against tavenra-sim, on the real clock,
// over a pseudo-terminal and over UDP.
#include "base/micol.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "support/udp.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace tavenra;

namespace {

using test::freeUdpPort;

}  // namespace

// Each slot starts a simulator and a console rig of its own, so nothing carries over between them.
// The checks look at both ends: the simulator's lines show what reached the central unit, the
// panel's state what the console made of the answers. Those answers arrive through the event loop,
// hence the QTRY macros, which keep it running while they wait.
class ConferenceEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void microphonesFollowTheCentralUnit()
    {
        // Declared before the rig and so destroyed after it: the console lets go of the link while
        // the other end is still there.
        test::SimProcess sim;
        QVERIFY(sim.start(
            {QStringLiteral("--pty"), QStringLiteral("--units"), QStringLiteral("1-4:C0")}));
        test::LiveCoreRig rig;
        rig.serial.open(sim.ptyPath());
        rig->micPanel().restore({1, 2, 3, 4});
        const PanelState &panel = rig->micPanel().state();
        conference::SpeechMode &speech = rig->speechMode();

        // Free speech: a click opens, the report confirms.
        rig->micPanel().toggleMic(1);
        // Unit 01, status 01: the report as it leaves the simulator. Waiting for it first tells a
        // report never sent from one the console did not apply.
        QTRY_VERIFY_WITH_TIMEOUT(
            !sim.waitForLine(QRegularExpression(QStringLiteral("^TX FD EF 01 01")), 2000).isEmpty(),
            3000);
        QTRY_COMPARE_WITH_TIMEOUT(int(panel.MicOpen[1]), 1, 2000);

        // First in first out with two speakers: the third opening closes the earliest.
        speech.choose(conference::SpeechMode::FirstInFirstOut);
        speech.setNumber(2);
        speech.set();
        // The unit must have taken the mode before the next clicks; otherwise 2 and 3 could open
        // under free speech and 1 would stay open.
        QVERIFY(!sim.waitForLine(QRegularExpression(
                                     QStringLiteral("speech mode first in first out, speakers 2")),
                                 3000)
                     .isEmpty());
        // Microphone 1 is still open, so 2 fills the second place and 3 is one too many: 1 closes,
        // 2 and 3 stay.
        rig->micPanel().toggleMic(2);
        rig->micPanel().toggleMic(3);
        QTRY_COMPARE_WITH_TIMEOUT(int(panel.MicOpen[3]), 1, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(int(panel.MicOpen[1]), 0, 3000);
        QCOMPARE(int(panel.MicOpen[2]), 1);

        // Reading the mode back brings the dialog's state from the unit.
        speech.choose(conference::SpeechMode::Free);
        speech.read();
        QTRY_COMPARE_WITH_TIMEOUT(int(speech.mode()), int(conference::SpeechMode::FirstInFirstOut),
                                  3000);
        QCOMPARE(speech.number(), 2);
        QCOMPARE(speech.readIndicator().ReadPending, 0);

        // All off: the console closes every flag at once, and the central unit reports each
        // open microphone closed.
        QSignalSpy reports(&rig->micPanel(), &conference::MicPanel::micChanged);
        rig->micPanel().closeAllMics();
        // The test runs no event loop between the call and this check, so the flags cannot owe
        // their zero to the wait for the reports.
        QCOMPARE(int(panel.MicOpen[2]) + int(panel.MicOpen[3]), 0);
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 3000);
        QCOMPARE(int(panel.MicOpen[2]) + int(panel.MicOpen[3]), 0);
    }

    void networkLinkAgainstTheSimulator()
    {
        const quint16 port = freeUdpPort();
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--udp"), QString::number(port)}));
        test::LiveCoreRig rig;
        rig->micPanel().restore({3});
        link::NetworkConnect &network = rig->network();
        // Watching starts before the connection, so a second status change on the way would show
        // in the count.
        QSignalSpy status(&rig.core(), &core::Core::linkStatus);
        QStringList addresses;
        connect(&rig.core(), &core::Core::networkAddressReceived, this,
                [&](quint8 a, quint8 b, quint8 c, quint8 d) {
                    addresses << link::NetworkConnect::addressText(rig->language(), a, b, c, d);
                });

        network.connectNetwork(QStringLiteral("127.0.0.2"), QString::number(port));
        QTRY_COMPARE_WITH_TIMEOUT(rig->link().state().DeviceConnected, -1, 3000);
        QCOMPARE(status.size(), 1);

        network.queryAddress();
        QTRY_COMPARE_WITH_TIMEOUT(addresses, QStringList{QStringLiteral("本机IP地址  127.0.0.2")},
                                  3000);
        QVERIFY(network.setDeviceAddress(QStringLiteral("127.0.0.9")));
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral(
                                     "^NET FE 00 24 01 7F 00 00 09 \\| new address 127.0.0.9")),
                                 3000)
                     .isEmpty());

        // A second probe answers with the version message.
        rig->link().sendFrame(QByteArray::fromHex("180700"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.notifier.infos,
                                  QStringList{QStringLiteral("连接成功，硬件程序版本：1.0.12")},
                                  3000);

        // Microphones work the same over the network.
        rig->micPanel().toggleMic(3);
        QTRY_COMPARE_WITH_TIMEOUT(int(rig->micPanel().state().MicOpen[3]), 1, 3000);
    }
};

// The whole check on the real clock against the simulated central unit (about 39 s): one ask
// every 150 ms, and the panel and the database built from the answers.
class UnitCheckEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void checkAgainstTheSimulator()
    {
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty"), QStringLiteral("--units"),
                           QStringLiteral("1:C1,2:C2,3-4:C0,6:C0:2")}));
        test::LiveCoreRig rig;
        rig->participantDb().open();
        rig.serial.open(sim.ptyPath());
        QElapsedTimer clock;
        clock.start();
        rig->unitCheck().startOrStop();
        // Mode 0 is the end of the check, but also the state of one that never started; the lower
        // time bound below tells the two apart.
        QTRY_COMPARE_WITH_TIMEOUT(rig->unitCheck().CheckMode(), 0, 60000);
        const qint64 ms = clock.elapsed();
        qInfo("full check: %lld ms (257 periods of 150 ms: 38550 ms)", ms);
        QVERIFY2(ms >= 257 * 150 && ms < 257 * 150 + 5000, qPrintable(QString::number(ms)));
        // The two dots match any address byte, so this counts the asks: 256, one period fewer than
        // the 257 timed above.
        QCOMPARE(sim.count(QRegularExpression(QStringLiteral("^DIRECT B1 .. 0E 00 C2 "))), 256);
        const PanelState &panel = rig->micPanel().state();
        QCOMPARE(rig->micPanel().addresses(), (std::vector<quint8>{1, 2, 3, 4, 6}));
        QCOMPARE(panel.MicOLList, QStringLiteral("1,2,3,4,6,"));
        QCOMPARE(micOLText(panel.UnitState), QStringLiteral("0,1,2,3,4"));
        // Eight rows, addresses 0 to 7: C1 gives 主席, C2 副主席, C0 代表. No unit has 0, 5 or 7; their
        // places are empty strings, since group_concat would leave out nulls together with their
        // commas.
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("select group_concat(身份, ',') from mt1 where "
                                             "话筒地址 between 0 and 7 order by rowid;")),
                 QStringLiteral(",主席,副主席,代表,代表,,代表,"));
        // The model holds the five units found, while mt1 also has rows for addresses that did not
        // answer.
        QCOMPARE(rig->participantDb().model()->rowCount(), 5);
        QCOMPARE(rig->unitCheck().progress(), 256);
        QVERIFY(rig.notifier.errors.isEmpty());
    }
};

TAVENRA_TEST(ConferenceEndToEndTest)
TAVENRA_TEST(UnitCheckEndToEndTest)
#include "tst_conference_e2e.moc"

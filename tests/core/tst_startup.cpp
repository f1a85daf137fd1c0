#include "base/micol.h"
#include "link/portsearch.h"
#include "support/corerig.h"
#include "support/registry.h"

#include <QTest>

using namespace tavenra;

namespace {

QString waitList(const test::VirtualTime &time)
{
    QStringList out;
    for (const auto &w : time.waits)
        out << QStringLiteral("%1 %2").arg(w.kind).arg(w.ms);
    return out.join(QLatin1Char(','));
}

}  // namespace

// The start-up and the shutdown of the windowless console, on the virtual clock.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void searchFindsTheCentralUnitAfterTheSplashWait()
    {
        test::CoreRig::Options options;
        options.ports = {QStringLiteral("/dev/ttyX0")};
        options.serialOpen = false;
        test::CoreRig rig(options);
        rig.answerProbes();
        QStringList status;
        QObject::connect(&rig.core(), &core::Core::linkStatus,
                         [&](const QString &text) { status << text; });

        QVERIFY(rig->startUp());

        QCOMPARE(rig->link().state().DeviceConnected, -1);
        QCOMPARE(status, QStringList{QStringLiteral("软件与设备连接成功！")});
        QVERIFY(rig.notifier.infos.isEmpty());
        QCOMPARE(rig.serial.opened, QStringList{QStringLiteral("/dev/ttyX0")});
        // 3000 ms splash, then the probe: close 100, name 150, open 50, flow 100, probe.
        QCOMPARE(rig.time.waits.first().kind, QStringLiteral("pause"));
        QCOMPARE(rig.time.waits.first().ms, 3000);
        QCOMPARE(rig.written(), test::framed("180700"));
    }

    // Every pause and wait of one probe, in order: a silent port is tried three times over
    // 2.4 s, a port past the list is passed over after its close and name pauses.
    void probesPauseAsOrdered()
    {
        test::CoreRig::Options options;
        options.ports = {QStringLiteral("/dev/silent")};
        options.serialOpen = false;
        test::CoreRig rig(options);
        link::PortSearch search(rig.serial, rig->link(), rig.time, options.ports);

        search.tryPort(1);
        QCOMPARE(waitList(rig.time), QStringLiteral("pause 100,pause 150,pause 50,pause 100,"
                                                    "delay 500,delay 500,delay 500,delay 500"));
        QCOMPARE(rig.time.now(), 2400);
        QCOMPARE(rig.written(), test::framed("180700").repeated(3));
        QCOMPARE(rig->link().state().DeviceConnected, 0);

        rig.time.waits.clear();
        search.tryPort(2);
        QCOMPARE(waitList(rig.time), QStringLiteral("pause 100,pause 150"));
        QCOMPARE(rig.serial.opened, QStringList{QStringLiteral("/dev/silent")});
    }

    // An answer during the first wait saves the second probe; the search stops at the port
    // that answered, after its remaining waits.
    void answeringPortEndsTheSearch()
    {
        test::CoreRig::Options options;
        options.ports = {QStringLiteral("/dev/a"), QStringLiteral("/dev/b"),
                         QStringLiteral("/dev/c")};
        options.serialOpen = false;
        test::CoreRig rig(options);
        rig.serial.onWrite = [&](const QByteArray &) {
            if (rig.serial.device() == QLatin1String("/dev/b"))
                rig.time.post(30, [&] { rig.receiveHex("FE18000701000C"); });
        };
        link::PortSearch search(rig.serial, rig->link(), rig.time, options.ports);
        search.run();
        QCOMPARE(rig.serial.opened,
                 (QStringList{QStringLiteral("/dev/a"), QStringLiteral("/dev/b")}));
        QCOMPARE(rig->link().state().DeviceConnected, -1);
        // Port a: 2.4 s; port b: 400 ms of pauses, then the probe, one 500 ms wait and the
        // 500 ms wait that always follows.
        QCOMPARE(rig.time.now(), 2400 + 400 + 1000);
    }

    void noAnswerSaysSoAndStillRestoresThePanel()
    {
        test::CoreRig::Options options;
        options.english = true;
        options.serialOpen = false;
        options.sysIni = "[Online]\r\nMicOL=0,5,9\r\n";
        test::CoreRig rig(options);
        QStringList status;
        QObject::connect(&rig.core(), &core::Core::linkStatus,
                         [&](const QString &text) { status << text; });
        QVERIFY(rig->startUp());
        QCOMPARE(status, QStringList{QStringLiteral("Connect failure！")});
        QCOMPARE(rig.notifier.infos, QStringList{QStringLiteral("Connect failure！")});
        QCOMPARE(rig->micPanel().addresses(), (std::vector<quint8>{5, 9}));
        QCOMPARE(rig->micPanel().state().MicOLList, QStringLiteral("5,9,"));
        QCOMPARE(rig->micPanel().state().MicCount, 2);
        QCOMPARE(rig->participantDb().MicOLSaved(), QStringLiteral("5,9,"));
        // 24 ports, none in the list: 250 ms of pauses each after the 3 s splash wait.
        QCOMPARE(rig.time.now(), 3000 + 24 * 250);
    }

    // A stored online list repeating addresses (damaged, or made to hurt) restores each unit
    // once, at its first place: no more than 256 buttons, and the start-up goes to its end.
    void restoredListIsBounded()
    {
        QByteArray micOL = "0";
        for (int i = 0; i < 40000; ++i)
            micOL += ',' + QByteArray::number((i * 7 + 3) % 256);
        test::CoreRig::Options options;
        options.serialOpen = false;
        options.sysIni = "[Online]\r\nMicOL=" + micOL + "\r\n";
        test::CoreRig rig(options);
        QVERIFY(rig->startUp());
        const auto &units = rig->micPanel().addresses();
        QCOMPARE(units.size(), size_t(256));
        QCOMPARE(int(units[0]), 3);
        QCOMPARE(int(units[1]), 10);
        QCOMPARE(rig->micPanel().state().MicCount, 256);
        QCOMPARE(rig->participantDb().model()->rowCount(), 256);
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
    }

    void quitSequenceGoesOutWithItsPauses()
    {
        test::CoreRig rig;
        rig.units({3, 17, 200});
        rig->shutDown();
        QCOMPARE(rig.written(), test::framed("183100") + test::framed("183100") +
                                    test::framed("180701") + test::framed("180701"));
        QCOMPARE(waitList(rig.time), QStringLiteral("pause 300,pause 300,pause 300"));
        QCOMPARE(rig->sysIni().micOL(), QStringLiteral("0,3,17,200"));
        QVERIFY(!rig.serial.isOpen());
        // Nothing goes out after the quit sequence.
        rig->micPanel().closeAllMics();
        QCOMPARE(rig.written().size(), 4 * 7);
    }

    // The quit sequence never left a wedged device: the port is closed anyway, and the
    // operator is told that the central unit may not have had it.
    void quitSequenceNotSentIsReported_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("says");
        QTest::newRow("Chinese") << false
                                 << QStringLiteral("在 1 秒内没有把数据发完，已强行关闭，未发出的"
                                                   "数据已丢弃。中央单元可能没有收到最后的命令");
        QTest::newRow("English") << true
                                 << QStringLiteral("did not send its last bytes within 1 s: it was "
                                                   "closed anyway and the bytes not yet sent were "
                                                   "discarded. The central unit may not have "
                                                   "received the last commands");
    }
    void quitSequenceNotSentIsReported()
    {
        QFETCH(bool, english);
        QFETCH(QString, says);
        test::CoreRig::Options options;
        options.english = english;
        test::CoreRig rig(options);
        rig.serial.wedged = true;
        const QString device = rig.serial.device();
        QVERIFY(rig.serial.isOpen());
        rig->shutDown();
        QVERIFY(!rig.serial.isOpen());
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY2(rig.notifier.errors.at(0).contains(says) &&
                     rig.notifier.errors.at(0).contains(device),
                 qPrintable(rig.notifier.errors.at(0)));
    }
};

TAVENRA_TEST(StartupTest)
#include "tst_startup.moc"

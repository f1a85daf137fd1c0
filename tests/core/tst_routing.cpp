/*
 * Feeds hand-built blocks to a rigged console and checks which owner takes each block and what
 * that owner then shows or changes. The first test asks the dispatcher directly for the route; the
 * others push bytes through the rig's receive calls and afterwards read state, signals and the
 * notifier's lists. A method ending in _data fills a table, and Qt Test runs the test of the same
 * name once for each of its rows. Every run builds a fresh rig, so nothing carries over, but
 * within a test the units, sessions and spies have to be in place before the block arrives.
 */
#include "support/corerig.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavenra;

// What a received block does once the console has routed it to its owner.
class RoutingTest : public QObject {
    Q_OBJECT
private slots:
    // Core gives every row of the routing table its owner: each routed block reaches one
    // (a row without one would throw), and the two questions are answered by sign-in and the
    // check.
    void everyRowHasItsOwner_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("running");  // "sign-in", "check" or ""
        QTest::addColumn<int>("route");
        // The route is stored as int because the column is declared int, and QFETCH insists on the
        // same type on both sides. The hex text becomes raw bytes, so "FDEF0701" is a block of
        // four bytes.
        const auto row = [](const char *name, const char *hex, link::Route route,
                            const char *running = "") {
            QTest::newRow(name) << QByteArray::fromHex(hex) << QString::fromLatin1(running)
                                << int(route);
        };
        row("status report", "FDEF0701", link::Route::StatusReport);
        row("vote key", "B2070A02", link::Route::Key);
        row("sign-in key", "B2070A01", link::Route::Key, "sign-in");
        // This row and the next carry identical bytes. Only the running check tells them apart, so
        // the route cannot be worked out from the block alone.
        row("discovery reply", "B2070E00C0", link::Route::Discovery, "check");
        row("discovery outside a check", "B2070E00C0", link::Route::OtherUnitEvent);
        row("connect reply", "FE180107010203", link::Route::Connect);
        row("speech mode reply", "FE18010A01000000000305", link::Route::SpeechMode);
        row("store acknowledged", "BE0302010A0D", link::Route::SaveAck);
        // The first four bytes, BE 03 02 01, are the same as in the store acknowledgement above,
        // so the choice between the two routes has to rest on what follows them.
        row("matrix status", "BE030201010203FF", link::Route::MatrixStatus);
        row("network address", "FE0023010A010203", link::Route::NetworkAddress);
    }
    void everyRowHasItsOwner()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, running);
        QFETCH(int, route);
        test::CoreRig rig;
        rig.units({7});
        // Must come before the route call: a row that names a running session expects it to be
        // active when its block is handled. An empty name starts neither.
        if (running == QLatin1String("sign-in"))
            rig->signIn().start();
        if (running == QLatin1String("check"))
            rig->unitCheck().start();
        QCOMPARE(int(rig->dispatcher().route(block)), route);
        // The route alone is not enough, since an owner could take the block and still report an
        // error. The joined texts appear in the test output if it does.
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
    }

    void statusReportSetsMicOpen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("open");
        QTest::newRow("00 closed") << 0x00 << 0;
        QTest::newRow("01 open") << 0x01 << 1;
        QTest::newRow("02 closed") << 0x02 << 0;
        QTest::newRow("03 open") << 0x03 << 1;
        // In these rows a status of 2 or more comes out two lower: 2 gives 0, 3 gives 1 and 5
        // gives 3. This is why the expected value is an int and not a bool.
        QTest::newRow("05 minus two") << 0x05 << 3;
    }
    void statusReportSetsMicOpen()
    {
        QFETCH(int, status);
        QFETCH(int, open);
        test::CoreRig rig;
        rig.units({7});
        rig->micPanel().toggleMic(7);  // open, so every status below is a change
        // Created after the toggle, so the toggle's own signal is not counted and exactly one
        // change remains to be seen.
        QSignalSpy changed(&rig->micPanel(), &conference::MicPanel::micChanged);
        QByteArray block = QByteArray::fromHex("FDEF07");
        block.append(char(status));
        rig.receive(block);
        QCOMPARE(int(rig->micPanel().state().MicOpen[7]), open);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<quint8>(), quint8(7));
        // The signal carries only open or closed, while the state keeps the number: status 5
        // leaves 3 in MicOpen and sends true.
        QCOMPARE(changed.at(0).at(1).toBool(), open != 0);
    }

    void firstConnectReplyConnectsLaterOnesShowTheVersion_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("version");
        QTest::newRow("Chinese") << false << QStringLiteral("软件与设备连接成功！")
                                 << QStringLiteral("连接成功，硬件程序版本：1.2.3");
        QTest::newRow("English") << true << QStringLiteral("Connect OK！")
                                 << QStringLiteral("Connect OK，Ver：1.2.3");
    }
    void firstConnectReplyConnectsLaterOnesShowTheVersion()
    {
        QFETCH(bool, english);
        QFETCH(QString, status);
        QFETCH(QString, version);
        test::CoreRig::Options options;
        options.english = english;
        test::CoreRig rig(options);
        QSignalSpy panel(&rig.core(), &core::Core::linkStatus);

        rig.receiveHex("FE180507010203");
        // Connected is stored as -1, not 1, so a comparison with 1 would miss it.
        QCOMPARE(rig->link().state().DeviceConnected, -1);
        QCOMPARE(rig->link().state().FirstConnectPending, 0);
        QCOMPARE(panel.size(), 1);
        QCOMPARE(panel.at(0).at(0).toString(), status);
        QVERIFY(rig.notifier.infos.isEmpty());

        // The same bytes once more. With FirstConnectPending now 0 the reply no longer reaches the
        // status panel, whose count stays at 1; instead its last three bytes, 01 02 03, are shown
        // as version 1.2.3.
        rig.receiveHex("FE180507010203");
        QCOMPARE(panel.size(), 1);
        QCOMPARE(rig.notifier.infos, QStringList{version});
        // Raised while the link is read: shown without holding the link up.
        QCOMPARE(rig.notifier.notices, QStringList{version});
    }

    void versionDigitsAreDecimal()
    {
        test::CoreRig::Options options;
        options.english = true;
        test::CoreRig rig(options);
        // The first reply is used up by connecting, and only the second shows the version. Its
        // last byte, 0C, must read as 12 and not as C.
        rig.receiveHex("FE18000701000C");
        rig.receiveHex("FE18000701000C");
        QCOMPARE(rig.notifier.infos, QStringList{QStringLiteral("Connect OK，Ver：1.0.12")});
    }

    void saveAcknowledgement_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("shown");
        // The two blocks differ only in their fifth byte: 05 repeats the third byte and is shown,
        // 06 does not and stays silent.
        QTest::newRow("matching") << QByteArray::fromHex("BE020502050D") << true;
        QTest::newRow("differing") << QByteArray::fromHex("BE020502060D") << false;
    }
    void saveAcknowledgement()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, shown);
        // The expected text is the same for both settings, so the language option must have no
        // effect here. Each pass has its own rig, which keeps the first pass's message out of the
        // second's list.
        for (bool english : {false, true}) {
            test::CoreRig::Options options;
            options.english = english;
            test::CoreRig rig(options);
            rig.receive(block);
            QCOMPARE(rig.notifier.infos,
                     shown ? QStringList{QStringLiteral("保存成功")} : QStringList{});
            QCOMPARE(rig.notifier.notices, rig.notifier.infos);
        }
    }

    void matrixStatusReachesTheMatrix()
    {
        test::CoreRig rig;
        QSignalSpy shown(&rig->matrix(), &camera::VideoMatrix::statusReceived);
        rig.receiveHex("BE030201010203FF");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(0).toBool(), true);
        // The bytes after BE 03 02 01 arrive as text, each as two hex digits with the leading zero
        // kept and letters in upper case.
        QCOMPARE(shown.at(0).at(1).toStringList(),
                 (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                              QStringLiteral("FF")}));
    }

    // A failure while a received block is handled (the participant database gone while units
    // sign in) is shown without waiting for the operator: the next answers are still read.
    void failureOnTheReceivePathDoesNotHoldTheLinkUp()
    {
        test::CoreRig::Options options;
        options.database = false;
        test::CoreRig rig(options);
        rig.units({3, 5});
        rig->signIn().start();
        // Stopping does not shut out later keys: both blocks below arrive after it and are still
        // counted.
        rig->signIn().stop();
        rig.receiveHex("B2030A01");
        rig.receiveHex("B2050A01");
        QCOMPARE(rig->signIn().state().SignInCount, 2);
        // One error for each unit. The second shows that the first did not keep the next block
        // from being handled, and the count of 2 shows that a sign-in counts even when the
        // database fails.
        QCOMPARE(rig.notifier.errors.size(), 2);
        QCOMPARE(rig.notifier.notices, rig.notifier.errors);
    }

    void keysGoToTheVoteOrToSignIn()
    {
        test::CoreRig rig;
        rig.units({9});
        rig->signIn().start();
        rig->signIn().stop();
        rig.receiveHex("B2090A01");  // signs in
        QCOMPARE(rig->signIn().state().SignInCount, 1);
        // Key 1 was taken as a sign-in, so it must not be counted as a vote as well.
        QCOMPARE(rig->vote().tally().VoteCount1, 0);
        rig.receiveHex("B2090A02");  // key 2 is always a vote
        QCOMPARE(rig->vote().tally().VoteCount2, 1);
    }
};

TAVENRA_TEST(RoutingTest)
#include "tst_routing.moc"

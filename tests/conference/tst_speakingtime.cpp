#include "records/texts.h"
#include "support/corerig.h"
#include "support/recordsdb.h"
#include "support/registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tavenra;
using conference::SpeakingTime;
using Level = conference::SpeakingTime::Level;

Q_DECLARE_METATYPE(tavenra::conference::SpeakingTime::Level)

namespace {

// Sys.ini with a speech limit set.
test::CoreRig::Options withLimit(int seconds, bool autoClose)
{
    test::CoreRig::Options options;
    options.sysIni = QStringLiteral("[Rules]\r\nSpeechLimit=%1\r\nSpeechAutoClose=%2\r\n")
                         .arg(seconds)
                         .arg(autoClose ? 1 : 0)
                         .toLatin1();
    return options;
}

}  // namespace

// How long each open microphone has spoken, on one timer for the panel; the limit's colours
// and the automatic close.
class SpeakingTimeTest : public QObject {
    Q_OBJECT
private slots:
    void clockText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << QStringLiteral("0:00");
        QTest::newRow("seconds") << 9 << QStringLiteral("0:09");
        QTest::newRow("a minute") << 60 << QStringLiteral("1:00");
        QTest::newRow("long") << 3599 << QStringLiteral("59:59");
        QTest::newRow("an hour and more") << 3725 << QStringLiteral("62:05");
    }
    void clockText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(SpeakingTime::clockText(seconds), text);
    }

    // A limit as the operator types it: seconds, or minutes and seconds.
    void clockTextIsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");  // -1: not a time
        QTest::newRow("seconds") << QStringLiteral("90") << 90;
        QTest::newRow("m:ss") << QStringLiteral("1:30") << 90;
        QTest::newRow("as shown") << SpeakingTime::clockText(3599) << 3599;
        QTest::newRow("blanks around") << QStringLiteral(" 2:05 ") << 125;
        QTest::newRow("zero") << QStringLiteral("0:00") << 0;
        QTest::newRow("seconds of 60") << QStringLiteral("1:60") << -1;
        QTest::newRow("one digit after the colon") << QStringLiteral("1:3") << -1;
        QTest::newRow("negative") << QStringLiteral("-5") << -1;
        QTest::newRow("words") << QStringLiteral("none") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void clockTextIsRead()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QCOMPARE(SpeakingTime::parseClockText(text).value_or(-1), seconds);
    }

    // One timer, running while anyone speaks; a speech opened between two ticks counts from
    // the next one, so it never shows more than it has lasted.
    void oneTimerCountsEverySpeech()
    {
        test::CoreRig rig;
        rig.units({3, 5});
        SpeakingTime &time = rig->speakingTime();
        QVERIFY(!time.running());
        rig->micPanel().toggleMic(3);  // t = 0
        QVERIFY(time.running());
        QVERIFY(time.speaking(3));
        QCOMPARE(time.seconds(3), 0);
        rig.time.advance(400);
        rig.receiveHex("FDEF0503");  // the central unit opens 5 at t = 400
        QCOMPARE(time.speakers(), (std::vector<quint8>{3, 5}));
        rig.time.advance(600);  // t = 1000: the first tick
        QCOMPARE(time.seconds(3), 1);
        QCOMPARE(time.seconds(5), 0);
        rig.time.advance(1000);
        QCOMPARE(time.seconds(3), 2);
        QCOMPARE(time.seconds(5), 1);
        // A report of what is already so changes nothing.
        rig.receiveHex("FDEF0301");
        QCOMPARE(time.seconds(3), 2);

        rig.receiveHex("FDEF0300");
        QVERIFY(!time.speaking(3));
        QCOMPARE(time.seconds(3), 0);
        QVERIFY(time.running());
        rig->micPanel().toggleMic(5);
        QVERIFY(!time.running());
        QVERIFY(time.speakers().empty());
    }

    void allOffEndsEverySpeech()
    {
        test::CoreRig rig;
        rig.units({1, 2, 3});
        QSignalSpy changes(&rig->speakingTime(), &SpeakingTime::speechChanged);
        for (int unit : {1, 2, 3})
            rig->micPanel().toggleMic(quint8(unit));
        rig.time.advance(5000);
        rig->micPanel().closeAllMics();
        QVERIFY(rig->speakingTime().speakers().empty());
        QVERIFY(!rig->speakingTime().running());
        QCOMPARE(changes.size(), 6);
        QCOMPARE(changes.last().at(0).value<SpeakingTime::Speech>().speaking, false);
    }

    // The warning is the last fifth of the limit, never more than 30 s: a short limit is not
    // amber from its start.
    void levels_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<Level>("level");
        QTest::newRow("no limit, long") << 0 << 5000 << Level::Normal;
        QTest::newRow("2 min, before the warning") << 120 << 95 << Level::Normal;
        QTest::newRow("2 min, the last fifth") << 120 << 96 << Level::Warning;
        QTest::newRow("2 min, 1 s before") << 120 << 119 << Level::Warning;
        QTest::newRow("2 min, at the limit") << 120 << 120 << Level::Over;
        QTest::newRow("2 min, past the limit") << 120 << 400 << Level::Over;
        QTest::newRow("30 s, at the start") << 30 << 0 << Level::Normal;
        QTest::newRow("30 s, before the warning") << 30 << 23 << Level::Normal;
        QTest::newRow("30 s, the last 6 s") << 30 << 24 << Level::Warning;
        QTest::newRow("10 min, 31 s before") << 600 << 569 << Level::Normal;
        QTest::newRow("10 min, at most 30 s") << 600 << 570 << Level::Warning;
        QTest::newRow("3 s, the last second") << 3 << 2 << Level::Warning;
        QTest::newRow("3 s, before it") << 3 << 1 << Level::Normal;
    }
    void levels()
    {
        QFETCH(int, limit);
        QFETCH(int, seconds);
        QFETCH(Level, level);
        test::CoreRig rig(withLimit(limit, false));
        QCOMPARE(rig->speakingTime().limitSeconds(), limit);
        QCOMPARE(rig->speakingTime().levelAt(seconds), level);
    }

    // At the limit the unit is closed exactly as a click on its open button closes it, each
    // speech at its own limit, however it falls between the ticks of the panel's timer.
    void automaticCloseAtTheLimit()
    {
        test::CoreRig rig(withLimit(60, true));
        rig.units({3, 7, 8});
        rig->micPanel().toggleMic(7);  // t = 0, starts the timer
        rig.time.advance(500);
        rig->micPanel().toggleMic(8);  // t = 500, between two ticks
        rig->micPanel().selectUnit(3);
        QCOMPARE(rig.take(), QByteArray::fromHex("B1070B01C2B1080B01C2"));
        rig.time.advance(59000 - rig.time.now());
        QCOMPARE(rig->speakingTime().seconds(7), 59);
        QCOMPARE(rig->speakingTime().level(7), Level::Warning);
        QVERIFY(rig.take().isEmpty());
        rig.time.advance(60000 - rig.time.now());
        QCOMPARE(rig.take(), QByteArray::fromHex("B1070B00C2"));
        QCOMPARE(rig->micPanel().state().MicOpen[7], quint8(0));
        QCOMPARE(rig->speakingTime().seconds(8), 59);
        rig.time.advance(60499 - rig.time.now());
        QVERIFY(rig.take().isEmpty());
        rig.time.advance(1);
        QCOMPARE(rig.take(), QByteArray::fromHex("B1080B00C2"));
        QCOMPARE(rig->micPanel().state().MicOpen[8], quint8(0));
        // The operator's selection stays where the operator put it.
        QCOMPARE(rig->micPanel().state().SelectedMic, 3);
        QVERIFY(!rig->speakingTime().running());
        rig.time.advance(5000);
        QVERIFY(rig.take().isEmpty());
    }

    // A speech is measured from its open, not by the ticks it has seen: closed at a 60 s
    // limit, the records keep 1:00 whenever it began, and the button showed no more.
    void speechesAreMeasuredFromTheirOpen_data()
    {
        QTest::addColumn<int>("openedAt");
        QTest::newRow("with the first speech") << 0;
        QTest::newRow("1 ms after a tick") << 1001;
        QTest::newRow("mid-way between ticks") << 1500;
        QTest::newRow("1 ms before a tick") << 1999;
    }
    void speechesAreMeasuredFromTheirOpen()
    {
        QFETCH(int, openedAt);
        test::CoreRig rig(withLimit(60, true));
        rig.units({4, 9});
        rig->beginMeeting();
        rig->micPanel().toggleMic(4);  // the timer runs from t = 0
        rig.time.advance(openedAt);
        rig->micPanel().toggleMic(9);
        rig.take();
        int shown = 0;
        connect(&rig->speakingTime(), &SpeakingTime::ticked, this, [&] {
            if (rig->speakingTime().speaking(9))
                shown = rig->speakingTime().seconds(9);
        });
        rig.time.advance(openedAt + 60000 - 1 - rig.time.now());
        QVERIFY(rig->speakingTime().speaking(9));
        QCOMPARE(rig->speakingTime().seconds(9), 59);
        rig.time.advance(1);
        QVERIFY(!rig->speakingTime().speaking(9));
        QVERIFY(rig.take().endsWith(QByteArray::fromHex("B1090B00C2")));
        QVERIFY(shown <= 60);
        rig->records().commit();
        const QStringList closed = test::recordRows(
            rig.file(QStringLiteral("records.db")),
            QStringLiteral("select duration from events where kind = 6 and unit = 9"));
        QCOMPARE(closed, QStringList{QStringLiteral("60000")});
        QCOMPARE(records::Texts::duration(closed.value(0).toLongLong()), QStringLiteral("1:00"));
    }

    // With the link down the close would be lost and the microphone stay on: the speech goes
    // on, shown over its limit, the operator is told once, and the close goes out at the
    // first tick that finds the link back; only then does the speech end, in the records too.
    void automaticCloseWaitsForTheLink_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("serial port lost") << false;
        QTest::newRow("network socket not bound") << true;
    }
    void automaticCloseWaitsForTheLink()
    {
        QFETCH(bool, network);
        test::CoreRig rig(withLimit(10, true));
        rig.units({7});
        rig->beginMeeting();
        rig->micPanel().toggleMic(7);
        QCOMPARE(rig.take(), QByteArray::fromHex("B1070B01C2"));
        rig.time.advance(4000);
        if (network) {
            rig->link().setRemote(QStringLiteral("127.0.0.2"), QStringLiteral("9090"));
            rig->link().setNetMode(1);
            QVERIFY(!rig.udp.isBound());
        } else {
            rig.serial.injectError();
        }
        QVERIFY(!rig->link().canSend());

        rig.time.advance(6000);  // the limit
        QCOMPARE(rig->micPanel().state().MicOpen[7], quint8(1));
        QVERIFY(rig->speakingTime().speaking(7));
        QVERIFY(rig->speakingTime().closeHeldBack(7));
        QCOMPARE(rig->speakingTime().level(7), Level::Over);
        QCOMPARE(rig.notifier.notices.size(), 1);
        QCOMPARE(rig.notifier.notices.at(0),
                 QStringLiteral("与主机的连接已断开：话筒 7 已到发言限时，但关闭命令发不出去，"
                                "话筒仍然打开。连接恢复后会立即关闭。"));
        QVERIFY(rig.notifier.errors.isEmpty());

        // Tick after tick the close is tried again, and the operator is not told again.
        rig.time.advance(3000);
        QCOMPARE(rig.notifier.notices.size(), 1);
        QCOMPARE(rig->speakingTime().seconds(7), 13);
        QVERIFY(rig.take().isEmpty());
        QVERIFY(rig.udp.sent.isEmpty());

        // The link is back between two ticks: the next tick sends the close, once.
        rig.time.advance(500);
        if (network)
            rig.udp.bind(9090);
        else
            rig.serial.open(QStringLiteral("/dev/ttyFAKE1"));
        rig.time.advance(499);
        QVERIFY(rig->speakingTime().speaking(7));
        rig.time.advance(1);
        QByteArray sent = rig.take();
        for (const test::FakeUdpTransport::Sent &d : rig.udp.sent)
            sent += d.datagram;
        QCOMPARE(sent, QByteArray::fromHex("B1070B00C2"));
        QCOMPARE(rig->micPanel().state().MicOpen[7], quint8(0));
        QVERIFY(!rig->speakingTime().speaking(7));
        QVERIFY(!rig->speakingTime().closeHeldBack(7));
        rig.time.advance(5000);
        QVERIFY(rig.take().isEmpty());
        QCOMPARE(rig.udp.sent.size(), network ? 1 : 0);

        // The records end the speech when its close went out, 14 s after it began.
        rig->records().commit();
        QCOMPARE(test::recordRows(rig.file(QStringLiteral("records.db")),
                                  QStringLiteral("select at - %1, duration from events where "
                                                 "kind = 6 and unit = 7")
                                      .arg(test::VirtualTime::wallClockAtZero())),
                 QStringList{QStringLiteral("14000|14000")});

        // A later outage is told again.
        rig->micPanel().toggleMic(7);
        if (network)
            rig->link().setRemote(QStringLiteral("not an address"), QStringLiteral("9090"));
        else
            rig.serial.injectError();
        rig.time.advance(10000);
        QCOMPARE(rig.notifier.notices.size(), 2);
    }

    // Without the automatic close a speech runs on past its limit; the next click closes it.
    void withoutAutomaticCloseTheSpeechGoesOn()
    {
        test::CoreRig rig(withLimit(30, false));
        rig.units({7});
        rig->micPanel().toggleMic(7);
        rig.take();
        rig.time.advance(45000);
        QVERIFY(rig.take().isEmpty());
        QCOMPARE(rig->speakingTime().seconds(7), 45);
        QCOMPARE(rig->speakingTime().level(7), Level::Over);
    }

    // A unit closed by the central unit before the limit is not closed again.
    void closedBeforeTheLimit()
    {
        test::CoreRig rig(withLimit(10, true));
        rig.units({7});
        rig->micPanel().toggleMic(7);
        rig.take();
        rig.time.advance(9500);
        rig.receiveHex("FDEF0702");
        rig.time.advance(5000);
        QVERIFY(rig.take().isEmpty());
    }

    // A limit lowered during a speech closes it at the next tick.
    void changedLimitTakesEffectAtOnce()
    {
        test::CoreRig rig;
        rig.units({4});
        rig->micPanel().toggleMic(4);
        rig.take();
        rig.time.advance(20000);
        QSignalSpy ticks(&rig->speakingTime(), &SpeakingTime::ticked);
        rig->speakingTime().change(15, true);
        QCOMPARE(ticks.size(), 1);  // the colours follow the new limit at once
        QCOMPARE(rig->speakingTime().level(4), Level::Over);
        rig.time.advance(1000);
        QCOMPARE(rig.take(), QByteArray::fromHex("B1040B00C2"));
    }

    void settingsAreStoredInRules()
    {
        test::CoreRig rig;
        QCOMPARE(rig->speakingTime().limitSeconds(), 0);
        QVERIFY(!rig->speakingTime().autoClose());
        rig->speakingTime().change(180, true);
        QFile file(rig.file(QStringLiteral("Sys.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Language]\r\nsetlanguage=0\r\n\r\n[Rules]\r\n"
                                            "SpeechLimit=180\r\nSpeechAutoClose=1\r\n"));
        file.close();
        rig->speakingTime().load();
        QCOMPARE(rig->speakingTime().limitSeconds(), 180);
        QVERIFY(rig->speakingTime().autoClose());

        // Out of range reads as no limit.
        test::CoreRig odd(withLimit(-5, true));
        QCOMPARE(odd->speakingTime().limitSeconds(), 0);
    }
};

TAVENRA_TEST(SpeakingTimeTest)
#include "tst_speakingtime.moc"

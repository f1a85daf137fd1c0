#include "support/corerig.h"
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

    // One timer, running while anyone speaks; a speech opened between two ticks counts from
    // the next one, so it never shows more than it has lasted.
    void oneTimerCountsEverySpeech()
    {
        test::CoreRig rig;
        rig.units({3, 5});
        SpeakingTime &time = rig->speakingTime();
        QVERIFY(!time.running());
        rig->micPanel().NewButtonClick(3);  // t = 0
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
        rig->micPanel().NewButtonClick(5);
        QVERIFY(!time.running());
        QVERIFY(time.speakers().empty());
    }

    void allOffEndsEverySpeech()
    {
        test::CoreRig rig;
        rig.units({1, 2, 3});
        QSignalSpy changes(&rig->speakingTime(), &SpeakingTime::speechChanged);
        for (int unit : {1, 2, 3})
            rig->micPanel().NewButtonClick(quint8(unit));
        rig.time.advance(5000);
        rig->micPanel().CloseAllMic();
        QVERIFY(rig->speakingTime().speakers().empty());
        QVERIFY(!rig->speakingTime().running());
        QCOMPARE(changes.size(), 6);
        QCOMPARE(changes.last().at(1).toBool(), false);
    }

    void levels_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<Level>("level");
        QTest::newRow("no limit, long") << 0 << 5000 << Level::Normal;
        QTest::newRow("before the warning") << 120 << 89 << Level::Normal;
        QTest::newRow("30 s before") << 120 << 90 << Level::Warning;
        QTest::newRow("1 s before") << 120 << 119 << Level::Warning;
        QTest::newRow("at the limit") << 120 << 120 << Level::Over;
        QTest::newRow("past the limit") << 120 << 400 << Level::Over;
        QTest::newRow("short limit warns at once") << 20 << 0 << Level::Warning;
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

    // At the limit the unit is closed exactly as a click on its open button closes it.
    void automaticCloseAtTheLimit()
    {
        test::CoreRig rig(withLimit(60, true));
        rig.units({3, 7, 8});
        rig->micPanel().NewButtonClick(7);  // t = 0, in step with the timer
        rig.time.advance(500);
        rig->micPanel().NewButtonClick(8);  // t = 500, counted from the tick at 1000
        rig->micPanel().Pop2MouseDown(3);
        QCOMPARE(rig.take(), QByteArray::fromHex("B1070B01C2B1080B01C2"));
        rig.time.advance(59000 - rig.time.now());
        QCOMPARE(rig->speakingTime().seconds(7), 59);
        QCOMPARE(rig->speakingTime().level(7), Level::Warning);
        QVERIFY(rig.take().isEmpty());
        rig.time.advance(1000);
        QCOMPARE(rig.take(), QByteArray::fromHex("B1070B00C2"));
        QCOMPARE(rig->micPanel().state().MicOpen[7], quint8(0));
        QCOMPARE(rig->speakingTime().seconds(8), 59);
        rig.time.advance(1000);
        QCOMPARE(rig.take(), QByteArray::fromHex("B1080B00C2"));
        QCOMPARE(rig->micPanel().state().MicOpen[8], quint8(0));
        // The operator's selection stays where the operator put it.
        QCOMPARE(rig->micPanel().state().SelectedMic, 3);
        QVERIFY(!rig->speakingTime().running());
        rig.time.advance(5000);
        QVERIFY(rig.take().isEmpty());
    }

    // Without the automatic close a speech runs on past its limit; the next click closes it.
    void withoutAutomaticCloseTheSpeechGoesOn()
    {
        test::CoreRig rig(withLimit(30, false));
        rig.units({7});
        rig->micPanel().NewButtonClick(7);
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
        rig->micPanel().NewButtonClick(7);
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
        rig->micPanel().NewButtonClick(4);
        rig.take();
        rig.time.advance(20000);
        QSignalSpy ticks(&rig->speakingTime(), &SpeakingTime::ticked);
        rig->speakingTime().change(15, true, rig->sysIni());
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
        rig->speakingTime().change(180, true, rig->sysIni());
        QFile file(rig.file(QStringLiteral("Sys.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Language]\r\nsetlanguage=0\r\n\r\n[Rules]\r\n"
                                            "SpeechLimit=180\r\nSpeechAutoClose=1\r\n"));
        file.close();
        rig->speakingTime().load(rig->sysIni());
        QCOMPARE(rig->speakingTime().limitSeconds(), 180);
        QVERIFY(rig->speakingTime().autoClose());

        // Out of range reads as no limit.
        test::CoreRig odd(withLimit(-5, true));
        QCOMPARE(odd->speakingTime().limitSeconds(), 0);
    }
};

TAVENRA_TEST(SpeakingTimeTest)
#include "tst_speakingtime.moc"

#include "base/error.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavenra;
using conference::SpeakingTime;
using conference::SpeechBudgets;
using Level = conference::SpeakingTime::Level;

namespace {

test::CoreRig::Options rules(const QByteArray &keys)
{
    test::CoreRig::Options options;
    options.sysIni = "[Rules]\r\n" + keys;
    return options;
}

QByteArray closeMessage(int unit)
{
    QByteArray b = QByteArray::fromHex("B1000B00C2");
    b[1] = char(unit);
    return b;
}

// Units 3 and 5 sit for the same organization, 7 for none.
void organizations(test::CoreRig &rig)
{
    QCOMPARE(test::sqlite(rig.dir.path(), QStringLiteral("update mt1 set 单位 = '财政部' where "
                                                         "话筒地址 in (3, 5);")),
             QString());
    rig->participantDb().open();
}

}  // namespace

// The speaking time budgets per participant and per organization beside the limit per
// speech, and the extra time, all on the speaking time's own clock and close.
class SpeechBudgetsTest : public QObject {
    Q_OBJECT
private slots:
    // A participant's total: the second speech gets what the first left, with the same
    // warning (its last fifth) and the same close as a limit.
    void perParticipant()
    {
        test::CoreRig rig(rules("ParticipantBudget=60\r\nSpeechAutoClose=1\r\n"));
        rig.units({3, 5});
        SpeakingTime &time = rig->speakingTime();
        rig->micPanel().toggleMic(3);
        rig.time.advance(40000);
        QCOMPARE(time.speech(3).limit, 60);
        rig->micPanel().toggleMic(3);  // the operator closes it after 40 s
        QCOMPARE(rig->speechBudgets().spokenMs(3), 40000);
        rig.take();

        rig->micPanel().toggleMic(3);
        rig->micPanel().toggleMic(5);
        QCOMPARE(time.speech(3).limit, 20);
        QCOMPARE(time.speech(5).limit, 60);
        rig.time.advance(15999);
        QCOMPARE(time.level(3), Level::Normal);
        rig.time.advance(1);
        QCOMPARE(time.level(3), Level::Warning);
        rig.take();
        rig.time.advance(3999);
        QVERIFY(rig.take().isEmpty());
        rig.time.advance(1);
        QCOMPARE(rig.take(), closeMessage(3));
        QCOMPARE(rig->speechBudgets().spokenMs(3), 60000);
        // Nothing left: a speech opened again is over at once, and closed.
        rig->micPanel().toggleMic(3);
        rig.take();
        QCOMPARE(time.speech(3).limit, 0);
        QCOMPARE(time.level(3), Level::Over);
        rig.time.advance(0);
        QCOMPARE(rig.take(), closeMessage(3));
    }

    // An organization's total is shared by its participants; who sits for none has no bound.
    void perOrganization()
    {
        test::CoreRig rig(rules("OrganizationBudget=90\r\nSpeechAutoClose=1\r\n"));
        organizations(rig);
        rig.units({3, 5, 7});
        rig->micPanel().toggleMic(3);
        rig.time.advance(50000);
        rig->micPanel().toggleMic(3);
        QCOMPARE(rig->speechBudgets().spokenMsOf(QStringLiteral("财政部")), 50000);
        rig->micPanel().toggleMic(5);
        rig->micPanel().toggleMic(7);
        QCOMPARE(rig->speakingTime().speech(5).limit, 40);
        QCOMPARE(rig->speakingTime().speech(7).limit, -1);
        rig.take();
        rig.time.advance(40000);
        QCOMPARE(rig.take(), closeMessage(5));
        rig.time.advance(600000);
        QVERIFY(rig->speakingTime().speaking(7));
    }

    // The limit per speech and the budgets together: the first bound a speech meets.
    void firstBoundWins_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<int>("spokenBefore");  // seconds the participant spoke before
        QTest::addColumn<int>("limit");
        QTest::newRow("the limit per speech, budget left") << QByteArray("SpeechLimit=30\r\n"
                                                                         "ParticipantBudget=50\r\n")
                                                           << 0 << 30;
        QTest::newRow("the budget, less left than the limit")
            << QByteArray("SpeechLimit=30\r\nParticipantBudget=50\r\n") << 30 << 20;
        QTest::newRow("the organization's, less than the participant's")
            << QByteArray("ParticipantBudget=100\r\nOrganizationBudget=70\r\n") << 40 << 30;
        QTest::newRow("a part of a second left is not given")
            << QByteArray("ParticipantBudget=60\r\n") << 0 << 59;
        QTest::newRow("no budget, no limit") << QByteArray() << 50 << -1;
    }
    void firstBoundWins()
    {
        QFETCH(QByteArray, keys);
        QFETCH(int, spokenBefore);
        QFETCH(int, limit);
        test::CoreRig rig(rules(keys));
        organizations(rig);
        rig.units({3});
        rig->micPanel().toggleMic(3);
        // Only "a part of a second" speaks a little over its whole seconds.
        rig.time.advance(spokenBefore * 1000 + (spokenBefore == 0 && limit == 59 ? 300 : 0));
        rig->micPanel().toggleMic(3);
        rig->micPanel().toggleMic(3);
        QCOMPARE(rig->speakingTime().speech(3).limit, limit);
    }

    // Extra time for the speaker, as often as the operator gives it: the close moves on by
    // a minute each time, and the warning starts again before the new end.
    void extraTime()
    {
        test::CoreRig rig(rules("SpeechLimit=30\r\nSpeechAutoClose=1\r\n"));
        rig.units({3});
        conference::SpeakerList &list = rig->speakerList();
        list.request(3, conference::SpeakerList::Kind::Speak);
        list.next();
        QSignalSpy given(&rig->speakingTime(), &SpeakingTime::extraTimeGiven);
        rig.time.advance(25000);
        QCOMPARE(rig->speakingTime().level(3), Level::Warning);
        list.giveExtraTime();
        QCOMPARE(rig->speakingTime().speech(3).limit, 90);
        QCOMPARE(rig->speakingTime().level(3), Level::Normal);
        rig.time.advance(40000);
        list.giveExtraTime();
        QCOMPARE(given.size(), 2);
        QCOMPARE(given.last().at(2).toInt(), 120);
        rig.take();
        rig.time.advance(150000 - 65000 - 1);
        QVERIFY(rig.take().isEmpty());
        rig.time.advance(1);
        QCOMPARE(rig.take(), closeMessage(3));
        QCOMPARE(rig->speakingTime().extraOf(3), 120);
        QCOMPARE(rig->speakingTime().limitOf(3), 150);

        // Nobody has the floor now; a speech without a limit has nothing to extend.
        try {
            list.giveExtraTime();
            QFAIL("extra time without a speaker");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("现在没有人获得发言权。"));
        }
        rig->speakingTime().change(0, true);
        list.request(3, conference::SpeakerList::Kind::Speak);
        list.next();
        try {
            list.giveExtraTime();
            QFAIL("extra time without a limit");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("这次发言没有时限，无需延时。"));
        }
    }

    // Next does not give the floor to a participant with no time left.
    void usedUpIsRefused()
    {
        test::CoreRig rig(rules("ParticipantBudget=10\r\nSpeechAutoClose=1\r\n"));
        rig.units({3, 5});
        rig->micPanel().toggleMic(3);
        rig.time.advance(10000);
        QVERIFY(!rig->speakingTime().speaking(3));
        conference::SpeakerList &list = rig->speakerList();
        list.request(3, conference::SpeakerList::Kind::Speak);
        list.request(5, conference::SpeakerList::Kind::Speak);
        rig.take();
        try {
            list.next();
            QFAIL("Next was not refused");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("3号的发言时间限额已用完，不能给予发言权；"
                                                 "可把这个申请从名单中移除。"));
        }
        QVERIFY(rig.take().isEmpty());
        QCOMPARE(int(list.requests().size()), 2);
    }

    // A budget changed during a speech bounds it at once.
    void changeTakesEffectAtOnce()
    {
        test::CoreRig rig(rules("SpeechAutoClose=1\r\n"));
        rig.units({3});
        rig->micPanel().toggleMic(3);
        rig.time.advance(20000);
        rig.take();
        rig->speechBudgets().change({15, std::nullopt});
        QCOMPARE(rig->speakingTime().level(3), Level::Over);
        rig.time.advance(0);
        QCOMPARE(rig.take(), closeMessage(3));
    }

    // The budgets are kept in [Rules] with their own keys; a budget of 0 or beyond 24 h is
    // refused and nothing is written.
    void settings_data()
    {
        QTest::addColumn<int>("participant");  // -1: none
        QTest::addColumn<int>("organization");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("both") << 300 << 900 << false
                              << QByteArray("\r\n[Rules]\r\nParticipantBudget=300\r\n"
                                            "OrganizationBudget=900\r\n")
                              << QString();
        QTest::newRow("24 h exactly")
            << 86400 << -1 << false << QByteArray("\r\n[Rules]\r\nParticipantBudget=86400\r\n")
            << QString();
        QTest::newRow("none") << -1 << -1 << false << QByteArray() << QString();
        QTest::newRow("0") << 0 << -1 << false << QByteArray()
                           << QStringLiteral("发言时间限额不能为 0：不设限额时请取消勾选。");
        QTest::newRow("0, English")
            << -1 << 0 << true << QByteArray()
            << "A speaking time budget cannot be 0: untick it for no budget.";
        QTest::newRow("beyond 24 h") << 300 << 86401 << false << QByteArray()
                                     << QStringLiteral("发言时间限额最多 24 小时（1440:00）。");
        QTest::newRow("beyond 24 h, English")
            << 86401 << -1 << true << QByteArray()
            << "A speaking time budget can be at most 24 hours (1440:00).";
    }
    void settings()
    {
        QFETCH(int, participant);
        QFETCH(int, organization);
        QFETCH(bool, english);
        QFETCH(QByteArray, written);
        QFETCH(QString, refusal);
        test::CoreRig::Options options;
        options.english = english;
        test::CoreRig rig(options);
        const QString path = rig->sysIni().path();
        const QByteArray before = test::readFile(path);
        QSignalSpy changed(&rig->speechBudgets(), &SpeechBudgets::changed);
        const auto budget = [](int s) { return s < 0 ? std::nullopt : std::optional<int>(s); };
        const SpeechBudgets::Budgets b{budget(participant), budget(organization)};
        try {
            rig->speechBudgets().change(b);
            QVERIFY2(refusal.isEmpty(), "not refused");
        } catch (const Error &e) {
            QCOMPARE(e.message(), refusal);
        }
        QCOMPARE(test::readFile(path), before + written);
        QCOMPARE(changed.size(), refusal.isEmpty() && b.any() ? 1 : 0);
        QCOMPARE(rig->speechBudgets().budgets() == b, refusal.isEmpty());
        // Read back at the next start.
        rig->speechBudgets().load();
        QCOMPARE(rig->speechBudgets().budgets() == b, refusal.isEmpty());
    }

    // Values a file may hold that are no budget read as none; a start writes nothing.
    void oddValuesReadAsNone()
    {
        const QByteArray ini = "[Language]\r\nsetlanguage=0\r\n[Rules]\r\nParticipantBudget=0\r\n"
                               "OrganizationBudget=90000\r\n";
        test::CoreRig::Options options;
        options.sysIni = ini;
        test::CoreRig rig(options);
        QVERIFY(!rig->speechBudgets().budgets().any());
        rig.units({3});
        rig->micPanel().toggleMic(3);
        QCOMPARE(rig->speakingTime().speech(3).limit, -1);
        QCOMPARE(test::readFile(rig->sysIni().path()), ini);
    }
};

TAVENRA_TEST(SpeechBudgetsTest)
#include "tst_speechbudgets.moc"

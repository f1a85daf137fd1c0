#include "voting/votelog.h"

#include "support/corerig.h"
#include "support/registry.h"
#include "support/voterules.h"

#include <QPair>
#include <QTest>

using namespace tavenra;
using test::CoreRig;
using test::decideBy;
using test::keyAnswer;

namespace {

// A 2-second vote among the rig's units, each answering its key 50 ms after its read.
struct Meeting {
    explicit Meeting(CoreRig &rig, std::map<int, int> keys) : rig(rig), keys(std::move(keys))
    {
        rig.serial.onWrite = [this](const QByteArray &bytes) {
            wire << QString::fromLatin1(bytes.toHex().toUpper());
            if (bytes.size() == 5 && quint8(bytes[0]) == 0xB1 && bytes[2] == 0x0A &&
                bytes[3] == 0x00) {
                const int unit = quint8(bytes[1]);
                const auto it = this->keys.find(unit);
                if (it != this->keys.end())
                    this->rig.time.post(50, [this, unit, key = it->second] {
                        this->rig.receive(keyAnswer(unit, key));
                    });
            }
        };
    }
    void vote()
    {
        rig->vote().start(QStringLiteral("预算"), QStringLiteral("赞成"), QStringLiteral("反对"),
                          QStringLiteral("弃权"), 2);
    }

    CoreRig &rig;
    std::map<int, int> keys;
    QStringList wire;
};

}  // namespace

// The vote decided by its rules: when the line under the result line appears, what it is
// made of, and that without rules nothing of it appears and nothing else changes.
class VoteDecisionTest : public QObject {
    Q_OBJECT
private slots:
    // The default rules: the wire, the lines and the clock exactly as a console without them.
    void withoutRulesNothingIsAdded()
    {
        CoreRig rig;
        rig.units({3, 5, 7});
        test::VoteScreen screen(rig);
        Meeting meeting(rig, {{3, 1}, {5, 2}, {7, 1}});
        meeting.vote();
        rig.time.runUntilIdle();
        QCOMPARE(rig.time.now(), 2650);
        QCOMPARE(meeting.wire, (QStringList{"B1FF0900C2", "B1FF0901C2", "B1030A00C3", "B1050A00C3",
                                            "B1070A00C3"}));
        QCOMPARE(screen.results.last(), QStringLiteral("赞成:2  反对:1  弃权:0  不投票:0"));
        // The start empties the line; nothing is ever written into it.
        QCOMPARE(screen.decisions, QStringList{QStringLiteral("0 ")});
        QVERIFY(!rig->vote().decided());
    }

    // Decided one read after the last read, then kept up to date by late answers.
    void decidedAfterTheLastAnswer()
    {
        CoreRig rig;
        rig.units({3, 5, 7, 9});
        rig->ruleBook().change(decideBy(voting::Majority::Absolute, voting::Base::Panel));
        test::VoteScreen screen(rig);
        Meeting meeting(rig, {{3, 1}, {5, 1}, {7, 2}, {9, 1}});
        meeting.vote();
        // Reads at 2200, 2400, 2600, 2800; the last answer at 2850.
        rig.time.advance(2999 - rig.time.now());
        QCOMPARE(screen.decisions, QStringList{QStringLiteral("0 ")});
        QVERIFY(!rig->vote().decided());
        rig.time.advance(1);
        QCOMPARE(screen.decisions.last(),
                 QStringLiteral("3000 通过：赞成 3，需至少 3（过半数，全部单元 4）"));
        QVERIFY(rig->vote().decided());
        QCOMPARE(rig->vote().decision().outcome, voting::Outcome::Adopted);
        // The defined result line is what it always was.
        QCOMPARE(screen.results.last(), QStringLiteral("赞成:3  反对:1  弃权:0  不投票:0"));

        // A unit that answers again changes its vote, and the decision with it.
        rig.receive(keyAnswer(9, 2));
        QCOMPARE(screen.decisions.last(),
                 QStringLiteral("3000 未通过：赞成 2，需至少 3（过半数，全部单元 4）"));
        QCOMPARE(screen.results.last(), QStringLiteral("赞成:2  反对:2  弃权:0  不投票:0"));

        // The next vote starts with the line empty.
        meeting.keys = {};
        meeting.vote();
        QCOMPARE(screen.decisions.last(), QStringLiteral("3000 "));
        QVERIFY(!rig->vote().decided());
    }

    // The rules a vote is decided by are those in force at its start.
    void rulesAreTakenAtTheStart()
    {
        CoreRig::Options english;
        english.english = true;
        CoreRig rig(english);
        rig.units({3, 5, 7});
        rig->ruleBook().change(decideBy(voting::Majority::Simple, voting::Base::Cast));
        test::VoteScreen screen(rig);
        Meeting meeting(rig, {{3, 1}, {5, 1}, {7, 3}});
        rig->vote().start(QString(), QStringLiteral("Yes"), QStringLiteral("No"),
                          QStringLiteral("Abstain"), 2);
        rig.time.advance(1000);
        rig->ruleBook().change(decideBy(voting::Majority::ThreeQuarters, voting::Base::Cast));
        rig.time.runUntilIdle();
        QCOMPARE(screen.decisions.last().section(QLatin1Char(' '), 1),
                 QStringLiteral("Adopted: Yes 2, No 0 (simple majority)"));
        QCOMPARE(rig->vote().rulesInForce().majority, voting::Majority::Simple);
    }

    // No units answer: no votes cast, nothing adopted.
    void decidedWithNoVotesCast()
    {
        CoreRig rig;
        rig.units({3, 5});
        voting::VoteRules r = decideBy(voting::Majority::TwoThirds, voting::Base::Cast);
        r.quorum = voting::Quorum::Units;
        r.quorumUnits = 1;
        rig->ruleBook().change(r);
        test::VoteScreen screen(rig);
        Meeting meeting(rig, {});
        meeting.vote();
        rig.time.runUntilIdle();
        QCOMPARE(
            screen.decisions.last(),
            QStringLiteral("2600 未达法定人数：出席 0（有回复的单元，含未按键的），法定人数 1"));
        // An empty panel: the collection ends at its first tick, the decision one read later.
        CoreRig empty;
        empty->ruleBook().change(decideBy(voting::Majority::Simple, voting::Base::Cast));
        test::VoteScreen emptyScreen(empty);
        empty->vote().start(QString(), QStringLiteral("赞成"), QStringLiteral("反对"),
                            QStringLiteral("弃权"), 2);
        empty.time.runUntilIdle();
        QCOMPARE(emptyScreen.decisions.last(),
                 QStringLiteral("2400 未通过：赞成 0，反对 0（简单多数）"));
    }

    // Only signed-in units vote: the others' answers are left out and their number shown.
    void onlySignedInUnitsVote()
    {
        CoreRig rig;
        rig.units({3, 5, 7, 9, 11});
        voting::VoteRules r = decideBy(voting::Majority::Absolute, voting::Base::Present);
        r.signedInOnly = true;
        r.quorum = voting::Quorum::Units;
        r.quorumUnits = 3;
        rig->ruleBook().change(r);

        // Units 3, 5 and 7 sign in.
        rig->signIn().start();
        rig->signIn().stop();
        for (int unit : {3, 5, 7})
            rig.receive(keyAnswer(unit, 1));
        rig.time.runUntilIdle();
        QVERIFY(rig->signIn().ran());

        test::VoteScreen screen(rig);
        Meeting meeting(rig, {{3, 1}, {5, 1}, {7, 2}, {9, 1}, {11, 1}});
        meeting.vote();
        rig.time.runUntilIdle();
        const TallyState &t = rig->vote().tally();
        QCOMPARE((QList<int>{t.VoteCount1, t.VoteCount2, t.VoteCount3, t.VoteNone}),
                 (QList<int>{2, 1, 0, 2}));
        QCOMPARE(screen.results.last(), QStringLiteral("赞成:2  反对:1  弃权:0  不投票:2"));
        QCOMPARE(screen.decisions.last().section(QLatin1Char(' '), 1),
                 QStringLiteral("通过：赞成 2，需至少 2（过半数，出席单元 3）；出席 3（已签到的"
                                "单元），法定人数 3；未签到不计 2"));
        // Nothing to warn of at the start: units have signed in, enough for the quorum.
        QVERIFY(rig.notifier.notices.isEmpty());
        // A unit answering twice is still one unit.
        rig.receive(keyAnswer(9, 2));
        QCOMPARE(rig->vote().figures().notCounted, 2);
        QCOMPARE(rig->vote().tally().VoteCount2, 1);
    }

    // Without a sign-in in this meeting, nobody has signed in: every answer is left out. The
    // start says so, and how many answers that is; each answer left out is told with its
    // reason, for the records.
    void onlySignedInWithoutSignIn_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("warning");
        QTest::newRow("Chinese") << false
                                 << QStringLiteral(
                                        "本次会议还没有单元签到。按“只计已签到单元的表决”的规则，"
                                        "面板上全部 2 个单元的回答都不会计入结果。请先签到。");
        QTest::newRow("English")
            << true
            << QStringLiteral("No unit has signed in during this meeting. Under the rule \"Count "
                              "only the units signed in\", the answers of all 2 units on the "
                              "panel will not count. Run a sign-in first.");
    }
    void onlySignedInWithoutSignIn()
    {
        QFETCH(bool, english);
        QFETCH(QString, warning);
        CoreRig::Options options;
        options.english = english;
        CoreRig rig(options);
        rig.units({3, 5});
        voting::VoteRules r = decideBy(voting::Majority::Simple, voting::Base::Cast);
        r.signedInOnly = true;
        rig->ruleBook().change(r);
        test::VoteScreen screen(rig);
        QList<QPair<int, int>> leftOut;
        connect(&rig->vote(), &voting::VoteProcedure::answerNotCounted, this,
                [&](quint8 unit, quint8 key, voting::NotCounted reason) {
                    QCOMPARE(reason, voting::NotCounted::NotSignedIn);
                    leftOut << qMakePair(int(unit), int(key));
                });
        Meeting meeting(rig, {{3, 1}, {5, 2}});
        meeting.vote();
        // Said once the vote is out, without waiting for the operator.
        QCOMPARE(meeting.wire.value(0), QStringLiteral("B1FF0900C2"));
        QCOMPARE(rig.notifier.notices, QStringList{warning});
        rig.time.runUntilIdle();
        QCOMPARE(rig->vote().tally().VoteCount1, 0);
        QCOMPARE(rig->vote().figures().notCounted, 2);
        QCOMPARE(leftOut, (QList<QPair<int, int>>{{3, 1}, {5, 2}}));
        QCOMPARE(screen.decisions.last().section(QLatin1Char(' '), 1),
                 english ? QStringLiteral("Rejected: 赞成 0, 反对 0 (simple majority); 2 not "
                                          "signed in, not counted")
                         : QStringLiteral("未通过：赞成 0，反对 0（简单多数）；未签到不计 2"));
        QCOMPARE(rig.notifier.notices.size(), 1);
    }

    // A quorum the panel cannot reach is said at the start; the vote still runs.
    void quorumBeyondThePanelIsSaidAtTheStart()
    {
        CoreRig rig;
        rig.units({3, 5, 7});
        voting::VoteRules r = decideBy(voting::Majority::Simple, voting::Base::Cast);
        r.quorum = voting::Quorum::Units;
        r.quorumUnits = 4;
        rig->ruleBook().change(r);
        Meeting meeting(rig, {{3, 1}, {5, 1}, {7, 1}});
        meeting.vote();
        QCOMPARE(rig.notifier.notices,
                 QStringList{QStringLiteral(
                     "法定人数为 4 个单元，但面板上只有 3 个单元：表决达不到法定人数。")});
        QVERIFY(rig->vote().countingDown());
        rig.time.runUntilIdle();
        QCOMPARE(rig->vote().decision().outcome, voting::Outcome::NoQuorum);

        // Within the panel, nothing is said.
        rig.notifier.clear();
        r.quorumUnits = 3;
        rig->ruleBook().change(r);
        meeting.vote();
        QVERIFY(rig.notifier.notices.isEmpty());
    }

    // A collection left running by an earlier vote does not decide the next one while it
    // counts down.
    void notDecidedWhileCountingDown()
    {
        CoreRig rig;
        rig.units({3, 5, 7, 9, 11, 13});
        rig->ruleBook().change(decideBy(voting::Majority::Simple, voting::Base::Cast));
        test::VoteScreen screen(rig);
        Meeting meeting(rig, {{3, 1}});
        meeting.vote();
        rig.time.advance(2500 - rig.time.now());
        QVERIFY(rig->vote().collecting());
        // A 10-second vote starts while the first one is being read.
        rig->vote().start(QString(), QStringLiteral("赞成"), QStringLiteral("反对"),
                          QStringLiteral("弃权"), 10);
        rig.time.advance(5000);
        QVERIFY(rig->vote().countingDown());
        QVERIFY(!rig->vote().decided());
        QCOMPARE(screen.decisions.size(), 2);
        rig.time.runUntilIdle();
        QVERIFY(rig->vote().decided());
        QCOMPARE(screen.decisions.size(), 3);
    }
};

TAVENRA_TEST(VoteDecisionTest)
#include "tst_votedecision.moc"

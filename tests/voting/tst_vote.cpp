/*
 * Runs votes on a simulated console and checks commands, timing, tallies and charts together. A
 * vote goes through fixed stages: start sends the opening command and pauses 200 ms, one-second
 * ticks count down, the last tick sends the closing command, and a collection then reads the
 * panel's units at 200 ms steps. Answers fed through rig.receive change the tally as they arrive,
 * even during the countdown, and the result line and the current chart follow. Each test has its
 * own CoreRig, and the screen and wire recorders must exist before the action they are to record.
 */
#include "voting/votelog.h"

#include "support/corerig.h"
#include "support/registry.h"

#include <QTest>

using namespace tavenra;
using test::CoreRig;
using test::keyAnswer;

namespace {

CoreRig::Options inEnglish(bool english)
{
    CoreRig::Options options;
    options.english = english;
    return options;
}

// Gives the counts in the order key 1, key 2, key 3, no vote, which is the order of the expected
// lists. In the tests that use it the four add up to the number of units on the panel.
QList<int> talliesOf(CoreRig &rig)
{
    const TallyState &t = rig->vote().tally();
    return {t.VoteCount1, t.VoteCount2, t.VoteCount3, t.VoteNone};
}

}  // namespace

// The vote on the console's own clock: start, countdown, the reading of the keys, the
// tallies and what the views are told.
class VoteTest : public QObject {
    Q_OBJECT
private slots:
    // Follows a 2-second vote from the opening command to the last read. Title and options are
    // passed with spaces around them to show that start trims them.
    void startSendsOpenPausesThenCountsDown()
    {
        CoreRig rig;
        rig.units({3, 5, 7});
        test::WireLog wire(rig);
        test::VoteScreen screen(rig);

        rig->vote().start(QStringLiteral("  预算  "), QStringLiteral(" 赞成 "),
                          QStringLiteral("反对"), QStringLiteral("弃权"), 2);
        QCOMPARE(wire.take(), QStringList{QStringLiteral("0 B1FF0900C2")});
        // The start holds the console for 200 ms without handling anything.
        QCOMPARE(rig.time.waits.size(), 1);
        QCOMPARE(rig.time.waits.at(0).kind, QStringLiteral("pause"));
        QCOMPARE(rig.time.waits.at(0).ms, 200);
        QCOMPARE(rig.time.waits.at(0).at, 0);
        // The pause moves the clock itself, so start returns at 200 and not at 0. Later advances
        // have to take these 200 ms into account.
        QCOMPARE(rig.time.now(), 200);
        QCOMPARE(rig->vote().tally().VoteLabel1, QStringLiteral("赞成"));
        QCOMPARE(rig->vote().tally().VoteLabel3, QStringLiteral("弃权"));
        QCOMPARE(screen.titles, QStringList{QStringLiteral("预算")});
        QCOMPARE(screen.results, QStringList{QString()});
        QCOMPARE(screen.chartTitles, QStringList{QStringLiteral("pie 表决结果统计")});
        QVERIFY(rig->vote().countingDown());
        QVERIFY(!rig->vote().collecting());
        QCOMPARE(rig->vote().countdownInterval(), 1000);

        // The countdown is measured from the opening command and not from the end of the pause:
        // 200 + 799 = 999 is still silent, and the first tick falls at 1000.
        rig.time.advance(799);  // t = 999
        QCOMPARE(screen.statuses, QStringList{QStringLiteral("0 ")});
        rig.time.advance(1);
        QCOMPARE(screen.statuses.last(), QStringLiteral("1000 剩余时间：1"));
        QVERIFY(wire.lines.isEmpty());

        rig.time.advance(1000);
        QCOMPARE(screen.statuses.last(), QStringLiteral("2000 表决时间到！ (now)"));
        QCOMPARE(wire.take(), QStringList{QStringLiteral("2000 B1FF0901C2")});
        QVERIFY(!rig->vote().countingDown());
        // The tick that reaches zero does three things at once: it sends the closing command,
        // stops the countdown and starts the collection.
        QVERIFY(rig->vote().collecting());
        // A stray tick after the end sends nothing more.
        rig->vote().countdownTick();
        QVERIFY(wire.lines.isEmpty());
        QCOMPARE(screen.statuses.size(), 3);

        // No answers yet: the no-vote point holds every unit; the result line stays empty.
        const QStringList expected{QStringLiteral("赞成=0"), QStringLiteral("反对=0"),
                                   QStringLiteral("弃权=0"), QStringLiteral("不投票=3")};
        // The charts are redrawn at the end of the countdown, now with the 3 silent units as no
        // votes, whereas the result line is written only when an answer arrives.
        QCOMPARE(screen.pies.last(), expected);
        QCOMPARE(screen.bars.last(), expected);
        QCOMPARE(screen.results, QStringList{QString()});

        // From 2000, 600 ms hold exactly three reads, at 2200, 2400 and 2600, and the collection
        // ends with the last one.
        rig.time.advance(600);
        QCOMPARE(wire.take(),
                 (QStringList{QStringLiteral("2200 B1030A00C3"), QStringLiteral("2400 B1050A00C3"),
                              QStringLiteral("2600 B1070A00C3")}));
        QVERIFY(!rig->vote().collecting());
    }

    // The first status is empty because start clears the line. Each later tick shows the seconds
    // left, so 3 seconds give 2, then 1, then the end text, and a zero is never shown.
    void countdownLines_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<qint64>("closedAt");
        QTest::newRow("chinese") << false << 2
                                 << QStringList{QStringLiteral("0 "),
                                                QStringLiteral("1000 剩余时间：1"),
                                                QStringLiteral("2000 表决时间到！ (now)")}
                                 << qint64(2000);
        QTest::newRow("english") << true << 3
                                 << QStringList{QStringLiteral("0 "),
                                                QStringLiteral("1000 Time left：2"),
                                                QStringLiteral("2000 Time left：1"),
                                                QStringLiteral("3000 Voting time！ (now)")}
                                 << qint64(3000);
        // A length of 0 is raised to the minimum of 2 seconds, hence the same lines and closing
        // time as the first row.
        QTest::newRow("shorter than the shortest")
            << false << 0
            << QStringList{QStringLiteral("0 "), QStringLiteral("1000 剩余时间：1"),
                           QStringLiteral("2000 表决时间到！ (now)")}
            << qint64(2000);
    }
    void countdownLines()
    {
        QFETCH(bool, english);
        QFETCH(int, seconds);
        QFETCH(QStringList, statuses);
        QFETCH(qint64, closedAt);
        CoreRig rig(inEnglish(english));
        test::WireLog wire(rig);
        test::VoteScreen screen(rig);
        rig->vote().start(QString(), QString(), QString(), QString(), seconds);
        // Goes to a fixed moment, 5 seconds past the close, whatever start has already used up:
        // for a 2-second vote 2000 + 5000 - 200 = 6800 ms. The extra time would reveal a late
        // status or a second closing command.
        rig.time.advance(closedAt + 5000 - rig.time.now());
        QCOMPARE(screen.statuses, statuses);
        QCOMPARE(wire.lines, (QStringList{QStringLiteral("0 B1FF0900C2"),
                                          QStringLiteral("%1 B1FF0901C2").arg(closedAt)}));
    }

    void longestVoteIsFiveMinutes()
    {
        CoreRig rig;
        test::WireLog wire(rig);
        rig->vote().start(QString(), QString(), QString(), QString(), 301);
        // 301 is cut to the upper limit of 300 when the vote starts, and nothing is reported to
        // the caller here.
        QCOMPARE(rig->vote().VoteSeconds(), 300);
        // Start has used 200 ms, so this stops at 299999, one millisecond before the close, and
        // the next step hits the boundary exactly.
        rig.time.advance(300000 - 200 - 1);
        QVERIFY(rig->vote().countingDown());
        rig.time.advance(1);
        QCOMPARE(wire.lines.last(), QStringLiteral("300000 B1FF0901C2"));
    }

    void collectionReadsThePanelInOrder()
    {
        CoreRig rig;
        // The order 9, 2, 200 is neither rising nor falling, so a sorted reading would fail.
        // Address 200 appears on the wire as C8 and covers values above 127, where a signed byte
        // would turn negative.
        rig.units({9, 2, 200});
        test::WireLog wire(rig);
        rig->vote().start(QString(), QString(), QString(), QString(), 2);
        QCOMPARE(rig->vote().collectInterval(), 200);
        rig.time.runUntilIdle();
        QCOMPARE(wire.lines,
                 (QStringList{QStringLiteral("0 B1FF0900C2"), QStringLiteral("2000 B1FF0901C2"),
                              QStringLiteral("2200 B1090A00C3"), QStringLiteral("2400 B1020A00C3"),
                              QStringLiteral("2600 B1C80A00C3")}));
        QVERIFY(!rig->vote().collecting());
        // The clock runs dry at the last read; no further tick is left behind.
        QCOMPARE(rig.time.now(), 2600);
    }

    void emptyPanelEndsTheCollectionAtOnce()
    {
        CoreRig rig;
        test::WireLog wire(rig);
        rig->vote().start(QString(), QString(), QString(), QString(), 2);
        // 200 + 1800 = 2000, the moment of closing. The collection does start on an empty panel,
        // and it takes its first tick at 2200 to find nothing to read and end.
        rig.time.advance(1800);
        QVERIFY(rig->vote().collecting());
        rig.time.runUntilIdle();
        QVERIFY(!rig->vote().collecting());
        QCOMPARE(rig.time.now(), 2200);
        QCOMPARE(wire.lines,
                 (QStringList{QStringLiteral("0 B1FF0900C2"), QStringLiteral("2000 B1FF0901C2")}));
    }

    // The two rows differ in labels and in the word for no vote, while the answers and therefore
    // the numbers are the same.
    void resultLine_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("pie");
        QTest::newRow("chinese") << false
                                 << QStringList{QStringLiteral("表决内容"), QStringLiteral("赞成"),
                                                QStringLiteral("反对"), QStringLiteral("弃权")}
                                 << QStringLiteral("赞成:2  反对:1  弃权:0  不投票:3")
                                 << QStringList{QStringLiteral("赞成=2"), QStringLiteral("反对=1"),
                                                QStringLiteral("弃权=0"),
                                                QStringLiteral("不投票=3")};
        QTest::newRow("english")
            << true
            << QStringList{QStringLiteral("VoteTitle"), QStringLiteral("VoteContent1"),
                           QStringLiteral("VoteContent2"), QStringLiteral("VoteContent3")}
            << QStringLiteral("VoteContent1:2  VoteContent2:1  VoteContent3:0  Not:3")
            << QStringList{QStringLiteral("VoteContent1=2"), QStringLiteral("VoteContent2=1"),
                           QStringLiteral("VoteContent3=0"), QStringLiteral("Not=3")};
    }
    void resultLine()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        QFETCH(QStringList, pie);
        CoreRig rig(inEnglish(english));
        rig.units({1, 2, 3, 4, 5, 6});
        test::VoteScreen screen(rig);
        rig->vote().start(options[0], options[1], options[2], options[3], 30);
        rig.receive(keyAnswer(1, 1));
        rig.receive(keyAnswer(2, 1));
        rig.receive(keyAnswer(3, 2));
        // Key 0 is an answer without a vote. Of the 6 units three chose an option, so the no-vote
        // figure is 6 - 3 = 3: unit 4 with key 0 and the silent units 5 and 6.
        rig.receive(keyAnswer(4, 0));
        QCOMPARE(screen.results.last(), expected);
        QCOMPARE(rig->vote().resultLineText(), expected);
        QCOMPARE(rig->vote().tally().VoteNone, 3);
        // Pie mode: the pie follows every answer, the bars keep the start's zeros.
        QCOMPARE(screen.pies.size(), 1 + 4);
        QCOMPARE(screen.pies.last(), pie);
        QCOMPARE(screen.bars.size(), 1);
        // Even the no-vote bar is 0 here, because start draws the charts with plain zeros and not
        // with the number of units.
        for (const QString &bar : screen.bars.first())
            QVERIFY2(bar.endsWith(QLatin1String("=0")), qPrintable(bar));
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    // Each unit counts once: a second answer replaces its first.
    void repeatedAnswerReplacesTheUnitsKey_data()
    {
        QTest::addColumn<QList<int>>("answers");  // unit, key pairs
        QTest::addColumn<QList<int>>("tallies");  // 1, 2, 3, none
        // The panel has three units, so each expected list adds up to 3 and its last number is the
        // units left without an option.
        QTest::newRow("same key twice") << QList<int>{5, 1, 5, 1} << QList<int>{1, 0, 0, 2};
        QTest::newRow("changed mind") << QList<int>{5, 1, 5, 2} << QList<int>{0, 1, 0, 2};
        // Key 0 takes the earlier vote back: the third count returns to 0 and the unit goes back
        // to the no votes.
        QTest::newRow("key then none") << QList<int>{5, 3, 5, 0} << QList<int>{0, 0, 0, 3};
        QTest::newRow("none then key") << QList<int>{5, 0, 5, 3} << QList<int>{0, 0, 1, 2};
        // Only the last key of each unit matters: unit 5 ends on 1 and unit 9 on 2, which leaves
        // unit 11 as the single no vote.
        QTest::newRow("flood from one unit")
            << QList<int>{5, 1, 5, 1, 5, 1, 5, 1, 5, 2, 5, 2, 5, 1, 9, 2} << QList<int>{1, 1, 0, 1};
    }
    void repeatedAnswerReplacesTheUnitsKey()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, tallies);
        CoreRig rig;
        rig.units({5, 9, 11});
        rig->vote().start(QString(), QString(), QString(), QString(), 30);
        // Steps through the flat list two numbers at a time, the unit first and its key second.
        for (int i = 0; i + 1 < answers.size(); i += 2)
            rig.receive(keyAnswer(answers[i], answers[i + 1]));
        QCOMPARE(talliesOf(rig), tallies);
    }

    void aNewStartForgetsWhoAnswered()
    {
        CoreRig rig;
        rig.units({5, 9});
        rig->vote().start(QString(), QString(), QString(), QString(), 30);
        rig.receive(keyAnswer(5, 1));
        // The second start comes while the first countdown still runs, so it must clear both the
        // counts and the remembered key of each unit.
        rig->vote().start(QString(), QString(), QString(), QString(), 30);
        QCOMPARE(rig->vote().tally().VoteCount1, 0);
        // The same unit and key as before. If the old key were still remembered, this would pass
        // for a repeat and the count would not rise to 1.
        rig.receive(keyAnswer(5, 1));
        QCOMPARE(rig->vote().tally().VoteCount1, 1);
        QCOMPARE(rig->vote().tally().VoteNone, 1);
    }

    // Key 1 has two meanings, and SignInActive decides between them: a sign-in while it is 1, a
    // vote for the first option otherwise. The other keys go to the vote in both cases.
    void keyOneDuringSignInIsASignIn()
    {
        CoreRig::Options options;
        options.database = false;
        CoreRig rig(options);
        rig.units({9, 10});
        test::VoteScreen screen(rig);
        rig->vote().start(QString(), QString(), QString(), QString(), 30);
        rig.receive(keyAnswer(10, 3));
        // Kept for comparison, as the sign-in key below must not add a result line.
        const QStringList lines = screen.results;
        rig->signIn().start();
        rig->signIn().stop();
        QCOMPARE(rig->signIn().state().SignInActive, 1);

        // No database in the folder: the sign-in is counted, the grid's failure reported.
        rig.receive(keyAnswer(9, 1));
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY(rig.notifier.errors.first().contains(QStringLiteral("mt.mdb")));
        QCOMPARE(rig->signIn().state().SignInCount, 1);
        QCOMPARE(rig->vote().tally().VoteCount1, 0);
        QCOMPARE(screen.results, lines);

        rig.receive(keyAnswer(9, 2));
        QCOMPARE(rig->vote().tally().VoteCount2, 1);
        QCOMPARE(rig->signIn().state().SignInCount, 1);
        // The labels are empty because the vote started without options. The third count still
        // holds unit 10's earlier answer, so starting a sign-in does not reset the vote's tally.
        QCOMPARE(screen.results.last(), QStringLiteral(":0  :1  :1  不投票:0"));

        // A vote start ends the counting of sign-ins.
        rig->vote().start(QString(), QString(), QString(), QString(), 30);
        QCOMPARE(rig->signIn().state().SignInActive, 0);
        rig.receive(keyAnswer(9, 1));
        QCOMPARE(rig->vote().tally().VoteCount1, 1);
        // The vote start turns sign-in off but keeps its count at 1; only a new sign-in start sets
        // that back to 0. The unchanged error count shows that this key did not touch the
        // database.
        QCOMPARE(rig->signIn().state().SignInCount, 1);
        QCOMPARE(rig.notifier.errors.size(), 1);
    }

    // The options are taken when the vote starts; the charts start under the previous ones.
    void optionsEditedAfterStartWaitForTheNextStart()
    {
        CoreRig rig;
        rig.units({1});
        test::VoteScreen screen(rig);
        rig->vote().start(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"),
                          QStringLiteral("C"), 30);
        // No vote came before this one, so the previous labels are empty and the bars carry bare
        // zeros. The new labels first show in the result line of the next answer.
        QCOMPARE(screen.bars.last(),
                 (QStringList{QStringLiteral("=0"), QStringLiteral("=0"), QStringLiteral("=0"),
                              QStringLiteral("不投票=0")}));
        rig.receive(keyAnswer(1, 1));
        QCOMPARE(screen.results.last(), QStringLiteral("A:1  B:0  C:0  不投票:0"));
        rig->vote().start(QStringLiteral("T"), QStringLiteral("X"), QStringLiteral("B"),
                          QStringLiteral("C"), 30);
        // Start draws the cleared charts before it takes over the new options, so the bars still
        // say A while the tally's label is already X.
        QCOMPARE(screen.bars.last(),
                 (QStringList{QStringLiteral("A=0"), QStringLiteral("B=0"), QStringLiteral("C=0"),
                              QStringLiteral("不投票=0")}));
        QCOMPARE(rig->vote().tally().VoteLabel1, QStringLiteral("X"));
    }

    void modeSwitchKeepsTheNumbers()
    {
        CoreRig rig;
        rig.units({1, 2, 3, 4});
        test::VoteScreen screen(rig);
        rig->vote().start(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"),
                          QStringLiteral("C"), 30);
        rig.receive(keyAnswer(1, 1));
        rig.receive(keyAnswer(2, 2));
        rig.receive(keyAnswer(3, 2));
        // Drops what the start and the three answers produced, so the full lists compared below
        // hold only the effects of the mode switches and the fourth answer.
        screen.clear();

        rig->vote().barMode();
        QCOMPARE(rig->vote().mode(), voting::Chart::Bar);
        QCOMPARE(screen.shown, QStringList{QStringLiteral("bar")});
        QCOMPARE(screen.chartTitles, QStringList{QStringLiteral("bar 表决结果统计")});
        QCOMPARE(screen.bars,
                 (QList<QStringList>{{QStringLiteral("A=1"), QStringLiteral("B=2"),
                                      QStringLiteral("C=0"), QStringLiteral("不投票=1")}}));
        // In bar mode an answer redraws the bars only.
        rig.receive(keyAnswer(4, 3));
        QCOMPARE(screen.bars.last().at(2), QStringLiteral("C=1"));
        QVERIFY(screen.pies.isEmpty());

        // The pie was not redrawn for the answer given in bar mode, so the switch has to draw it
        // from the current tally: C is 1 and the no votes have fallen from 1 to 0. Exactly one pie
        // is expected.
        rig->vote().pieMode();
        QCOMPARE(rig->vote().mode(), voting::Chart::Pie);
        QCOMPARE(screen.shown, (QStringList{QStringLiteral("bar"), QStringLiteral("pie")}));
        QCOMPARE(screen.chartTitles.last(), QStringLiteral("pie 表决结果统计"));
        QCOMPARE(screen.pies,
                 (QList<QStringList>{{QStringLiteral("A=1"), QStringLiteral("B=2"),
                                      QStringLiteral("C=1"), QStringLiteral("不投票=0")}}));
    }

    // Every one of 256 units answers, in each chart mode: each counts exactly once.
    void everyUnitOfAFullPanelCounts()
    {
        // The loop variable is an int because a quint8 would wrap from 255 to 0 and never reach
        // 256. The panel takes every address a byte can hold, 0 and 255 included.
        CoreRig rig;
        std::vector<quint8> all;
        for (int a = 0; a < 256; ++a)
            all.push_back(quint8(a));
        rig->micPanel().restore(all);
        test::VoteScreen screen(rig);
        rig->vote().start(QString(), QString(), QString(), QString(), 30);
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                rig->vote().barMode();
            // The round shifts every unit to another key: unit 5 sends 1 and then 2. Since 256 / 4
            // = 64, the totals stay equal in both rounds, but a second answer that was added
            // instead of replacing the first would give 128.
            for (int a = 0; a < 256; ++a)
                rig.receive(keyAnswer(a, (a + round) % 4));
            // Keys 1, 2, 3 and none: 64 units each.
            QCOMPARE(talliesOf(rig), (QList<int>{64, 64, 64, 64}));
        }
        // The bars follow each answer only in the second round, after the switch to bar mode, so
        // this last drawing belongs to that round.
        QCOMPARE(screen.bars.last(),
                 (QStringList{QStringLiteral("=64"), QStringLiteral("=64"), QStringLiteral("=64"),
                              QStringLiteral("不投票=64")}));
        QVERIFY(rig.notifier.errors.isEmpty());
    }
};

// As this class is also defined in a .cpp file, its moc include must stay below the class.
TAVENRA_TEST(VoteTest)

#include "tst_vote.moc"

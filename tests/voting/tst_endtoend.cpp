#include "voting/votelog.h"

#include "support/corerig.h"
#include "support/registry.h"

#include <QTest>

#include <map>
#include <set>

using namespace tavenra;
using test::CoreRig;

namespace {

// A central unit as far as the vote and sign-in go: the units keep their keys, answer a read
// of their key once the vote is closed and a read of sign-in once sign-in is closed, if they
// signed in; each answer comes 20 ms after the read.
struct CentralUnit {
    CentralUnit(CoreRig &rig, std::map<int, int> keys, std::set<int> present)
        : keys_(std::move(keys)), present_(std::move(present))
    {
        rig.serial.onWrite = [this, &rig](const QByteArray &bytes) {
            sent << QStringLiteral("%1 %2")
                        .arg(rig.time.now())
                        .arg(QString::fromLatin1(bytes.toHex().toUpper()));
            answer(rig, bytes);
        };
    }

    void answer(CoreRig &rig, const QByteArray &m)
    {
        if (m.size() != 5 || quint8(m[0]) != 0xB1)
            return;
        const int unit = quint8(m[1]);
        const int command = quint8(m[2]);
        const int operand = quint8(m[3]);
        if (unit == 0xFF && command == 0x09) {
            if (operand <= 1)
                voteOpen_ = operand == 0;
            if (operand == 4 || operand == 5)
                signInOpen_ = operand == 4;
            return;
        }
        if (command != 0x0A || quint8(m[4]) != 0xC3 || !keys_.count(unit))
            return;
        if (operand == 0x00 && !voteOpen_)
            rig.time.post(
                20, [&rig, unit, key = keys_[unit]] { rig.receive(test::keyAnswer(unit, key)); });
        if (operand == 0x10 && !signInOpen_ && present_.count(unit))
            rig.time.post(20, [&rig, unit] { rig.receive(test::keyAnswer(unit, 1)); });
    }

    QStringList sent;  // "time hex"

private:
    std::map<int, int> keys_;
    std::set<int> present_;
    bool voteOpen_ = false;
    bool signInOpen_ = false;
};

}  // namespace

// A meeting's vote and sign-in from the first click to the result at the units, on the
// console's own clock against a scripted central unit. The same sequence runs once on the
// real clock against the simulator (voting_ui).
class MeetingTest : public QObject {
    Q_OBJECT
private slots:
    void voteAndSignIn_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("resultLine");
        QTest::addColumn<QStringList>("bars");
        QTest::addColumn<QString>("signInLine");
        QTest::newRow("chinese") << false
                                 << QStringList{QStringLiteral("预算"), QStringLiteral("同意"),
                                                QStringLiteral("不同意"), QStringLiteral("弃权")}
                                 << QStringList{QStringLiteral("0 "),
                                                QStringLiteral("1000 剩余时间：1"),
                                                QStringLiteral("2000 表决时间到！ (now)")}
                                 << QStringLiteral("同意:2  不同意:1  弃权:0  不投票:1")
                                 << QStringList{QStringLiteral("同意=2"),
                                                QStringLiteral("不同意=1"),
                                                QStringLiteral("弃权=0"),
                                                QStringLiteral("不投票=1")}
                                 << QStringLiteral("签到：2     未签到；2");
        QTest::newRow("english") << true
                                 << QStringList{QStringLiteral("Budget"), QStringLiteral("Yes"),
                                                QStringLiteral("No"), QStringLiteral("Abstain")}
                                 << QStringList{QStringLiteral("0 "),
                                                QStringLiteral("1000 Time left：1"),
                                                QStringLiteral("2000 Voting time！ (now)")}
                                 << QStringLiteral("Yes:2  No:1  Abstain:0  Not:1")
                                 << QStringList{QStringLiteral("Yes=2"), QStringLiteral("No=1"),
                                                QStringLiteral("Abstain=0"),
                                                QStringLiteral("Not=1")}
                                 << QStringLiteral("Attendance：2     No attendance；2");
    }
    // Units 3, 5, 7 and 9: keys 1, 2, 1 and none; 3 and 7 are present for the sign-in.
    void voteAndSignIn()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, options);
        QFETCH(QStringList, statuses);
        QFETCH(QString, resultLine);
        QFETCH(QStringList, bars);
        QFETCH(QString, signInLine);
        CoreRig::Options rigOptions;
        rigOptions.english = english;
        CoreRig rig(rigOptions);
        rig.units({3, 5, 7, 9});
        CentralUnit unit(rig, {{3, 1}, {5, 2}, {7, 1}, {9, 0}}, {3, 7});
        test::VoteScreen vote(rig);
        test::SignInScreen signIn(rig);

        rig->vote().start(options[0], options[1], options[2], options[3], 2);
        rig.time.runUntilIdle();
        QCOMPARE(vote.statuses, statuses);
        // The keys are read in panel order, the first 200 ms after the close, then 200 ms
        // apart; nothing is read twice.
        QCOMPARE(
            unit.sent,
            (QStringList{QStringLiteral("0 B1FF0900C2"), QStringLiteral("2000 B1FF0901C2"),
                         QStringLiteral("2200 B1030A00C3"), QStringLiteral("2400 B1050A00C3"),
                         QStringLiteral("2600 B1070A00C3"), QStringLiteral("2800 B1090A00C3")}));
        QCOMPARE(rig.time.now(), 2820);
        const TallyState &t = rig->vote().tally();
        QCOMPARE((QList<int>{t.VoteCount1, t.VoteCount2, t.VoteCount3, t.VoteNone}),
                 (QList<int>{2, 1, 0, 1}));
        QCOMPARE(vote.results.last(), resultLine);
        QCOMPARE(vote.pies.last(), bars);
        rig->vote().barMode();
        QCOMPARE(vote.bars.last(), bars);
        rig->vote().pieMode();

        // The result goes to the units.
        unit.sent.clear();
        rig->results().announce();
        rig->results().stopAnnouncing();
        QCOMPARE(unit.sent, (QStringList{QStringLiteral("2820 B1FF090202010001C2"),
                                         QStringLiteral("2820 B1FF0903C2")}));

        // Sign-in: the two present units sign in.
        unit.sent.clear();
        rig.time.advance(180);  // t = 3000
        rig->signIn().start();
        rig.time.advance(1000);  // t = 4000
        rig->signIn().stop();
        rig.time.runUntilIdle();
        QCOMPARE(
            unit.sent,
            (QStringList{QStringLiteral("3000 B1FF0904C2"), QStringLiteral("4000 B1FF0905C2"),
                         QStringLiteral("4200 B1030A10C3"), QStringLiteral("4400 B1050A10C3"),
                         QStringLiteral("4600 B1070A10C3"), QStringLiteral("4800 B1090A10C3")}));
        QCOMPARE(rig->signIn().state().SignInCount, 2);
        QCOMPARE(rig->signIn().SignedInList(), QStringLiteral("3,7"));
        QCOMPARE(signIn.counts.last(), QStringLiteral("4620 ") + signInLine);
        QCOMPARE(signIn.grids.last().size(), 2);
        // Key 1 of the sign-in did not count as a vote.
        QCOMPARE(t.VoteCount1, 2);
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
    }
};

TAVENRA_TEST(MeetingTest)

#include "tst_endtoend.moc"

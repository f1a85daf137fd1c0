// What the vote tells the views of the room unit by unit: who has answered, and the key only
// under a named ballot, whether asked or signalled.
#include "voting/votelog.h"

#include "support/corerig.h"
#include "support/registry.h"

#include <QTest>

#include <optional>

using namespace tavenra;
using test::CoreRig;
using test::keyAnswer;

namespace {

QString text(const voting::UnitVote &v)
{
    return QStringLiteral("%1 %2 %3")
        .arg(v.unit)
        .arg(v.answered ? QStringLiteral("answered") : QStringLiteral("-"))
        .arg(v.key ? QString::number(*v.key) : QStringLiteral("no key"));
}

struct Told : QObject {
    explicit Told(voting::VoteProcedure &vote)
    {
        connect(&vote, &voting::VoteProcedure::unitVoted, this,
                [this](const voting::UnitVote &v) { lines << text(v); });
        connect(&vote, &voting::VoteProcedure::unitVotesCleared, this,
                [this] { lines << QStringLiteral("cleared"); });
    }
    QStringList lines;
};

CoreRig::Options ballot(const char *rules)
{
    CoreRig::Options o;
    o.sysIni = QByteArray("[Rules]\r\n") + rules;
    return o;
}

// A vote of units 3, 5, 7 and 9 whose collection has started: answers may come.
void startVote(CoreRig &rig)
{
    rig->vote().start(QStringLiteral("预算"), QStringLiteral("同意"), QStringLiteral("不同意"),
                      QStringLiteral("弃权"), 2);
    rig.time.advance(2000);
}

}  // namespace

class UnitVoteTest : public QObject {
    Q_OBJECT
private slots:
    void keyOnlyUnderANamedBallot_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("asked");  // units 3, 5, 7, 9 afterwards
        QTest::newRow("secret ballot (the default)")
            << QByteArray()
            << QStringList{"cleared", "3 answered no key", "5 answered no key", "3 answered no key"}
            << QStringList{"3 answered no key", "5 answered no key", "7 - no key", "9 - no key"};
        QTest::newRow("secret ballot, said so")
            << QByteArray("Ballot=0\r\n")
            << QStringList{"cleared", "3 answered no key", "5 answered no key", "3 answered no key"}
            << QStringList{"3 answered no key", "5 answered no key", "7 - no key", "9 - no key"};
        QTest::newRow("named ballot")
            << QByteArray("Ballot=1\r\n")
            << QStringList{"cleared", "3 answered 1", "5 answered 2", "3 answered 3"}
            << QStringList{"3 answered 3", "5 answered 2", "7 - no key", "9 - no key"};
    }
    void keyOnlyUnderANamedBallot()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QStringList, told);
        QFETCH(QStringList, asked);
        CoreRig rig(ballot(rules.constData()));
        rig.units({3, 5, 7, 9});
        Told screen(rig->vote());
        startVote(rig);
        rig.receive(keyAnswer(3, 1));
        rig.receive(keyAnswer(5, 2));
        rig.receive(keyAnswer(3, 3));  // unit 3 changes its mind
        QCOMPARE(screen.lines, told);
        QStringList now;
        for (const int unit : {3, 5, 7, 9})
            now << text(rig->vote().unitVote(quint8(unit)));
        QCOMPARE(now, asked);
    }

    // The ballot is the one in force at the vote's start: a change of the rules meanwhile
    // never shows the keys of a vote that began secret.
    void theBallotOfTheStartHolds()
    {
        CoreRig rig;
        rig.units({3, 5});
        Told screen(rig->vote());
        startVote(rig);
        voting::VoteRules named = rig->ruleBook().rules();
        named.ballot = voting::Ballot::Named;
        rig->ruleBook().change(named);
        rig.receive(keyAnswer(3, 2));
        QCOMPARE(screen.lines.last(), QStringLiteral("3 answered no key"));
        QVERIFY(!rig->vote().unitVote(3).key);

        // The next vote is named, and starts with nobody answered.
        startVote(rig);
        QCOMPARE(screen.lines.last(), QStringLiteral("cleared"));
        QCOMPARE(text(rig->vote().unitVote(3)), QStringLiteral("3 - no key"));
        rig.receive(keyAnswer(5, 1));
        QCOMPARE(screen.lines.last(), QStringLiteral("5 answered 1"));
    }

    // An answer the rules leave out of the tallies is no answer to the room either.
    void answersLeftOutAreNotAnswered()
    {
        CoreRig rig(ballot("Decide=1\r\nSignedInOnly=1\r\nBallot=1\r\n"));
        rig.units({3, 5});
        rig->signIn().start();
        rig->signIn().stop();
        rig.receive(keyAnswer(3, 1));  // unit 3 signs in
        Told screen(rig->vote());
        startVote(rig);
        rig.receive(keyAnswer(3, 2));
        rig.receive(keyAnswer(5, 1));
        QCOMPARE(screen.lines, (QStringList{"cleared", "3 answered 2"}));
        QCOMPARE(text(rig->vote().unitVote(5)), QStringLiteral("5 - no key"));
    }
};

TAVENRA_TEST(UnitVoteTest)
#include "tst_unitvote.moc"

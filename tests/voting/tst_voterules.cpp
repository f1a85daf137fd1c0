/*
 * Checks how a vote is decided by its rules and how those rules are kept. The first class needs no
 * console: it hands plain figures and rules to voting::evaluate, passes the resulting decision
 * with the same rules and figures to decisionText, and asks ruleWarnings what the attendance makes
 * impossible. The second starts a CoreRig with a given Sys.ini and checks what the rule book reads
 * from it, what a change writes back and when the change is signalled. Most cases are table rows,
 * fetched by the test of the same name.
 */
#include "support/corerig.h"
#include "support/registry.h"
#include "support/voterules.h"
#include "voting/rulebook.h"
#include "voting/voterules.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tavenra;
using voting::Base;
using voting::Majority;
using voting::Outcome;
using voting::Quorum;

// QTest columns and QFETCH need these enums as metatypes. The macro has to stand outside any
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(voting::Majority)
Q_DECLARE_METATYPE(voting::Base)
Q_DECLARE_METATYPE(voting::Quorum)
Q_DECLARE_METATYPE(voting::Outcome)

namespace {

using test::decideBy;

// Sets the five figures that most cases need; sign-in and left-out answers keep their defaults
// until a test sets them. All parameters are ints, so the compiler won't notice a swapped order.
// The number answered is given separately because it may exceed yes + no + abstain: a unit can
// reply without a key.
voting::VoteFigures tallies(int yes, int no, int abstain, int answered, int panel)
{
    voting::VoteFigures f;
    f.yes = yes;
    f.no = no;
    f.abstain = abstain;
    f.answered = answered;
    f.panel = panel;
    return f;
}

// The language state holds an int flag, not a bool, hence the 1 or 0.
LanguageState languageOf(bool english)
{
    LanguageState l;
    l.UseEnglish = english ? 1 : 0;
    return l;
}

}  // namespace

// The decision of a vote by its rules, at the edges of every rule and base.
class VoteRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the figures and the result worked out by hand. The base is yes + no + abstain
    // for Cast, the units that answered for Present and the panel's units for Panel. The last two
    // columns change meaning with the outcome: for NoQuorum they are the quorum needed and the
    // units present, otherwise the votes needed and the base.
    void evaluate_data()
    {
        QTest::addColumn<Majority>("majority");
        QTest::addColumn<Base>("base");
        QTest::addColumn<Quorum>("quorum");
        QTest::addColumn<int>("quorumValue");
        // yes, no, abstain, units that answered, units on the panel
        QTest::addColumn<QList<int>>("figures");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("needed");
        QTest::addColumn<int>("baseValue");

        // Quorum comes last here so that rows without one can omit it, but it is streamed third
        // and fourth: the stream must follow the order of the columns above.
        const auto row = [](const char *name, Majority m, Base b, QList<int> f, Outcome o,
                            int needed, int base, Quorum q = Quorum::None, int qv = 0) {
            QTest::newRow(name) << m << b << q << qv << f << o << needed << base;
        };
        // Simple: more for than against; abstentions and the base play no part.
        row("simple, one more", Majority::Simple, Base::Panel, {6, 5, 9, 20, 20}, Outcome::Adopted,
            6, 20);
        // One vote more than the other side is needed, 5 + 1 = 6, so a tie rejects.
        row("simple, a tie", Majority::Simple, Base::Cast, {5, 5, 0, 10, 10}, Outcome::Rejected, 6,
            10);
        // Even against 0 votes one vote is needed, 0 + 1 = 1, so an empty vote is never adopted.
        row("simple, no votes cast", Majority::Simple, Base::Cast, {0, 0, 0, 0, 10},
            Outcome::Rejected, 1, 0);
        // Absolute: more than half the base.
        row("absolute of cast, exactly half", Majority::Absolute, Base::Cast, {5, 3, 2, 10, 20},
            Outcome::Rejected, 6, 10);
        // Half of 10 is 5 and the majority must exceed it, so 6 are needed. The abstention belongs
        // to the 10 votes cast and makes the majority harder to reach.
        row("absolute of cast, one over half", Majority::Absolute, Base::Cast, {6, 3, 1, 10, 20},
            Outcome::Adopted, 6, 10);
        // Half of 9 is 4.5, so 5 votes are already more than half.
        row("absolute of cast, odd base", Majority::Absolute, Base::Cast, {5, 4, 0, 9, 9},
            Outcome::Adopted, 5, 9);
        // Twelve units answered but only six voted. The six without a key still count as present,
        // so 12 / 2 + 1 = 7 are needed and 6 fall short.
        row("absolute of present, exactly half", Majority::Absolute, Base::Present,
            {6, 0, 0, 12, 20}, Outcome::Rejected, 7, 12);
        row("absolute of the panel, exactly half", Majority::Absolute, Base::Panel,
            {10, 0, 0, 10, 20}, Outcome::Rejected, 11, 20);
        row("absolute of the panel, over half", Majority::Absolute, Base::Panel, {11, 0, 0, 11, 20},
            Outcome::Adopted, 11, 20);
        // Four units replied, none with a key: the base of votes cast is 0, and one vote is still
        // needed.
        row("absolute, no votes cast", Majority::Absolute, Base::Cast, {0, 0, 0, 4, 4},
            Outcome::Rejected, 1, 0);
        // Two thirds: at least two thirds of the base.
        row("two thirds of cast, exactly", Majority::TwoThirds, Base::Cast, {6, 3, 0, 9, 9},
            Outcome::Adopted, 6, 9);
        row("two thirds of cast, one short", Majority::TwoThirds, Base::Cast, {5, 4, 0, 9, 9},
            Outcome::Rejected, 6, 9);
        // Two thirds of 10 is 6.67, which rounds up to 7; rounding down would adopt this vote with
        // 6.
        row("two thirds, base not divisible", Majority::TwoThirds, Base::Cast, {6, 3, 1, 10, 10},
            Outcome::Rejected, 7, 10);
        // Two thirds of the 12 that answered is 8; the panel of 30 plays no part and would ask for
        // 20.
        row("two thirds of present", Majority::TwoThirds, Base::Present, {8, 0, 0, 12, 30},
            Outcome::Adopted, 8, 12);
        row("two thirds of the panel, one short", Majority::TwoThirds, Base::Panel,
            {19, 0, 0, 19, 30}, Outcome::Rejected, 20, 30);
        // Two thirds of 0 is 0, which 0 votes would reach. The need is therefore at least 1.
        row("two thirds, no votes cast", Majority::TwoThirds, Base::Cast, {0, 0, 0, 0, 6},
            Outcome::Rejected, 1, 0);
        // Three quarters.
        row("three quarters of cast, exactly", Majority::ThreeQuarters, Base::Cast, {6, 1, 1, 8, 8},
            Outcome::Adopted, 6, 8);
        // Three quarters of 8 is 6. The five votes for are a clear majority of those cast, but
        // still one short.
        row("three quarters of cast, one short", Majority::ThreeQuarters, Base::Cast,
            {5, 2, 1, 8, 8}, Outcome::Rejected, 6, 8);
        row("three quarters of present, exactly", Majority::ThreeQuarters, Base::Present,
            {9, 0, 0, 12, 12}, Outcome::Adopted, 9, 12);
        // Unanimous among those who answered, yet 14 is below three quarters of the panel, 20 * 3
        // / 4 = 15.
        row("three quarters of the panel, one short", Majority::ThreeQuarters, Base::Panel,
            {14, 0, 0, 14, 20}, Outcome::Rejected, 15, 20);
        row("three quarters, no votes cast", Majority::ThreeQuarters, Base::Present,
            {0, 0, 0, 0, 0}, Outcome::Rejected, 1, 0);
        // Quorum: a number of units, or a share of the panel.
        row("quorum of units, one short", Majority::Simple, Base::Cast, {9, 0, 0, 9, 20},
            Outcome::NoQuorum, 10, 9, Quorum::Units, 10);
        // Ten present meet the quorum of 10 exactly, the abstaining unit included. With nobody
        // against, one vote is enough.
        row("quorum of units, exactly", Majority::Simple, Base::Cast, {9, 0, 1, 10, 20},
            Outcome::Adopted, 1, 10, Quorum::Units, 10);
        row("quorum of half the panel, one short", Majority::Simple, Base::Cast, {9, 0, 0, 9, 20},
            Outcome::NoQuorum, 10, 9, Quorum::Percent, 50);
        // Half of 20 is 10, so the quorum is met and the majority decides: 5 to 5 is a tie, and 6
        // were needed.
        row("quorum of half the panel, exactly", Majority::Simple, Base::Cast, {5, 5, 0, 10, 20},
            Outcome::Rejected, 6, 10, Quorum::Percent, 50);
        // 67 % of 10 is 6.7 units, which the 7 present reach. The majority then needs 10 / 2 + 1 =
        // 6 of the panel.
        row("quorum of two thirds of an odd panel", Majority::Absolute, Base::Panel,
            {7, 0, 0, 7, 10}, Outcome::Adopted, 6, 10, Quorum::Percent, 67);
        // The same figures without a quorum are Rejected above; with one, the missing quorum takes
        // precedence over the majority.
        row("quorum, no votes cast", Majority::Simple, Base::Cast, {0, 0, 0, 0, 10},
            Outcome::NoQuorum, 1, 0, Quorum::Units, 1);
    }
    // Rebuilds rules and figures from the row; figures must hold five numbers in the order
    // tallies() takes them.
    void evaluate()
    {
        QFETCH(Majority, majority);
        QFETCH(Base, base);
        QFETCH(Quorum, quorum);
        QFETCH(int, quorumValue);
        QFETCH(QList<int>, figures);
        QFETCH(Outcome, outcome);
        QFETCH(int, needed);
        QFETCH(int, baseValue);
        const voting::Decision d =
            voting::evaluate(decideBy(majority, base, quorum, quorumValue),
                             tallies(figures[0], figures[1], figures[2], figures[3], figures[4]));
        QCOMPARE(d.outcome, outcome);
        // Without a quorum the row's last two numbers are compared with the attendance fields,
        // since the decision then turns on attendance and not on votes.
        if (outcome == Outcome::NoQuorum) {
            QCOMPARE(d.quorumNeeded, needed);
            QCOMPARE(d.present, baseValue);
        } else {
            QCOMPARE(d.needed, needed);
            QCOMPARE(d.base, baseValue);
        }
    }

    // Attendance is the units that answered until a sign-in has run; then the units signed in.
    void presentAfterSignIn()
    {
        // One rule depends on attendance twice, for its quorum of 8 and for the base of its
        // majority, so a sign-in has to change both.
        const auto rules = decideBy(Majority::Absolute, Base::Present, Quorum::Units, 8);
        voting::VoteFigures f = tallies(5, 1, 0, 6, 12);
        // Six units answered, and 6 is below 8.
        QCOMPARE(voting::evaluate(rules, f).outcome, Outcome::NoQuorum);
        f.signInRan = true;
        f.signedIn = 8;
        const voting::Decision d = voting::evaluate(rules, f);
        // With 8 signed in the quorum is just met, and the majority of those 8 needs 8 / 2 + 1 =
        // 5, exactly the votes for.
        QCOMPARE(d.outcome, Outcome::Adopted);
        QCOMPARE(d.present, 8);
        QCOMPARE(d.base, 8);
        QCOMPARE(d.needed, 5);
        // A sign-in that nobody answered leaves nobody present.
        f.signedIn = 0;
        QCOMPARE(voting::evaluate(rules, f).outcome, Outcome::NoQuorum);
    }

    void withoutRulesNothingIsDecided()
    {
        // With decide on, these figures would pass: 9 present against a quorum of 3, and 9 votes
        // where 6 are needed. Only the switch keeps the outcome at None and the text empty.
        voting::VoteRules off = decideBy(Majority::TwoThirds, Base::Panel, Quorum::Units, 3);
        off.decide = false;
        const voting::Decision d = voting::evaluate(off, tallies(9, 0, 0, 9, 9));
        QCOMPARE(d.outcome, Outcome::None);
        QVERIFY(voting::decisionText(d, off, tallies(9, 0, 0, 9, 9), QStringLiteral("赞成"),
                                     QStringLiteral("反对"), languageOf(false))
                    .isEmpty());
    }

    // The rule column is the number of a case in the switch of decisionText(). All rows share the
    // figures 6 for, 3 against, 1 abstaining, 10 answered, 20 on the panel, so the texts differ
    // only by rule and language.
    void decisionText_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("text");
        // A simple majority is explained by the two sides; the other majorities name the votes
        // needed and their base instead.
        QTest::newRow("simple, Chinese")
            << false << 0 << QStringLiteral("通过：赞成 6，反对 3（简单多数）");
        QTest::newRow("simple, English")
            << true << 0 << QStringLiteral("Adopted: For 6, Against 3 (simple majority)");
        // Two thirds of the 10 votes cast is 6.67, so 7 are needed and 6 are too few.
        QTest::newRow("two thirds of cast, Chinese")
            << false << 1 << QStringLiteral("未通过：赞成 6，需至少 7（三分之二多数，投票数 10）");
        QTest::newRow("two thirds of cast, English")
            << true << 1
            << QStringLiteral("Rejected: For 6, 7 needed (two-thirds majority of 10 votes cast)");
        // 70 % of 20 units is 14, against 10 present. The line then speaks of attendance only and
        // leaves the votes out.
        QTest::newRow("no quorum, Chinese")
            << false << 2
            << QStringLiteral("未达法定人数：出席 10（有回复的单元，含未按键的），法定人数 "
                              "14（全部 20 个单元的 70%）");
        QTest::newRow("no quorum, English")
            << true << 2
            << QStringLiteral("No quorum: 10 present (units that replied, with a key or none), 14 "
                              "needed (70 % of 20 units)");
        // A quorum that is met is still stated, after the majority: 10 present against 8. Absolute
        // of those 10 needs 6, which the votes for just reach.
        QTest::newRow("quorum met, signed-in only, Chinese")
            << false << 3
            << QStringLiteral("通过：赞成 6，需至少 6（过半数，出席单元 10）；出席 10（有回复的"
                              "单元，含未按键的），法定人数 8；未签到不计 2");
        QTest::newRow("quorum met, signed-in only, English")
            << true << 3
            << QStringLiteral("Adopted: For 6, 6 needed (absolute majority of 10 units present); "
                              "10 present (units that replied, with a key or none), quorum 8; 2 "
                              "not signed in, not counted");
    }
    void decisionText()
    {
        QFETCH(bool, english);
        QFETCH(int, rule);
        QFETCH(QString, text);
        const LanguageState language = languageOf(english);
        voting::VoteFigures f = tallies(6, 3, 1, 10, 20);
        // Set for every row, but shown only by the rule that counts signed-in units alone; the
        // other texts must not mention it.
        f.notCounted = 2;
        voting::VoteRules r;
        switch (rule) {
        case 0:
            r = decideBy(Majority::Simple, Base::Panel);
            break;
        case 1:
            r = decideBy(Majority::TwoThirds, Base::Cast);
            break;
        case 2:
            r = decideBy(Majority::Simple, Base::Cast, Quorum::Percent, 70);
            break;
        default:
            r = decideBy(Majority::Absolute, Base::Present, Quorum::Units, 8);
            r.signedInOnly = true;
        }
        // The option texts are passed in as the operator's wording and are not translated by
        // decisionText(); only the words around them follow the language.
        const QString option1 = english ? QStringLiteral("For") : QStringLiteral("赞成");
        const QString option2 = english ? QStringLiteral("Against") : QStringLiteral("反对");
        QCOMPARE(voting::decisionText(voting::evaluate(r, f), r, f, option1, option2, language),
                 text);
    }

    // Option texts are the operator's: one that looks like a place holder stays as typed.
    void optionTextsAreTakenAsTheyAre()
    {
        // In Qt, chained arg() calls also replace place holders inside texts already inserted, so
        // "%2 yes" would be damaged by a later number. The empty second text is covered as well:
        // the line then says "option 2".
        const auto r = decideBy(Majority::Simple, Base::Cast);
        const voting::VoteFigures f = tallies(2, 1, 0, 3, 3);
        QCOMPARE(voting::decisionText(voting::evaluate(r, f), r, f, QStringLiteral("%2 yes"),
                                      QString(), languageOf(true)),
                 QStringLiteral("Adopted: %2 yes 2, option 2 1 (simple majority)"));
    }

    // Attendance as the decision line counts it: after a sign-in, the units signed in.
    void presentIsSaidAsCounted()
    {
        const auto r = decideBy(Majority::Simple, Base::Cast, Quorum::Units, 3);
        // Five units answered but four signed in, so the two ways of counting attendance give
        // different numbers and the text shows which was used.
        voting::VoteFigures f = tallies(2, 1, 0, 5, 6);
        f.signInRan = true;
        f.signedIn = 4;
        QCOMPARE(voting::decisionText(voting::evaluate(r, f), r, f, QStringLiteral("Yes"),
                                      QStringLiteral("No"), languageOf(true)),
                 QStringLiteral("Adopted: Yes 2, No 1 (simple majority); 4 present (units signed "
                                "in), quorum 3"));
    }

    // What the rules cannot get from the units on the panel and those signed in.
    void ruleWarnings_data()
    {
        // As above, rule is the number of a case in the test's switch: 0 a quorum of 4 units, 1 a
        // quorum of the whole panel in percent, 2 two thirds of the panel from signed-in units
        // only, 3 rules switched off.
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("signedIn");  // -1: no sign-in has run
        // An empty text means that no warning is expected.
        QTest::addColumn<QString>("warning");
        QTest::newRow("quorum within the panel") << 0 << 5 << -1 << QString();
        QTest::newRow("quorum of the whole panel") << 0 << 4 << -1 << QString();
        QTest::newRow("quorum beyond the panel")
            << 0 << 3 << -1
            << QStringLiteral("法定人数为 4 个单元，但面板上只有 3 个单元：表决达不到法定人数。");
        // The panel of 9 would suffice, but once a sign-in has run its 2 units are the attendance
        // that can be reached.
        QTest::newRow("quorum beyond those signed in")
            << 0 << 9 << 2
            << QStringLiteral("法定人数为 4 个单元，但本次会议只有 2 个单元签到：表决达不到法定"
                              "人数。");
        // A share grows and shrinks with the panel: 100 % of 7 is 7, which the panel itself can
        // always provide.
        QTest::newRow("percent quorum, any panel") << 1 << 7 << -1 << QString();
        QTest::newRow("signed-in only, no sign-in")
            << 2 << 6 << -1
            << QStringLiteral("本次会议还没有单元签到。按“只计已签到单元的表决”的规则，面板上全部 "
                              "6 个单元的回答都不会计入结果。请先签到。");
        // Expects the same words as without a sign-in, and only those: nothing is added about the
        // majority, though 0 units cannot reach it either.
        QTest::newRow("signed-in only, a sign-in with nobody")
            << 2 << 6 << 0
            << QStringLiteral("本次会议还没有单元签到。按“只计已签到单元的表决”的规则，面板上全部 "
                              "6 个单元的回答都不会计入结果。请先签到。");
        // Two thirds of 6 is 4, so four signed-in units can just carry the vote if all are for it.
        // The next row has one fewer.
        QTest::newRow("signed-in only, enough signed in") << 2 << 6 << 4 << QString();
        QTest::newRow("signed-in only, too few for two thirds of the panel")
            << 2 << 6 << 3
            << QStringLiteral("即使计入的 3 个单元全部按 1 键，也达不到三分之二多数所需的 4 票："
                              "表决不会通过。");
        // The quorum of 40 is far beyond 2 units, but nothing is decided while the rules are off,
        // so there is nothing to warn of.
        QTest::newRow("rules off") << 3 << 2 << -1 << QString();
        // An empty panel gets no warning, although it cannot reach the quorum of 4.
        QTest::newRow("no units on the panel") << 0 << 0 << -1 << QString();
    }
    void ruleWarnings()
    {
        QFETCH(int, rule);
        QFETCH(int, panel);
        QFETCH(int, signedIn);
        QFETCH(QString, warning);
        voting::VoteRules r;
        switch (rule) {
        case 0:
            r = decideBy(Majority::Simple, Base::Cast, Quorum::Units, 4);
            break;
        case 1:
            r = decideBy(Majority::Absolute, Base::Present, Quorum::Percent, 100);
            break;
        case 2:
            r = decideBy(Majority::TwoThirds, Base::Panel);
            r.signedInOnly = true;
            break;
        default:
            r = decideBy(Majority::Simple, Base::Cast, Quorum::Units, 40);
            r.decide = false;
        }
        voting::VoteFigures attendance = tallies(0, 0, 0, 0, panel);
        // Translates the column's -1 into "no sign-in has run"; 0 means one that nobody answered.
        // The count itself never goes below 0.
        attendance.signInRan = signedIn >= 0;
        attendance.signedIn = qMax(0, signedIn);
        // Joined with a bar so that an unexpected second warning fails the row instead of going
        // unnoticed.
        QCOMPARE(voting::ruleWarnings(r, attendance, languageOf(false)).join(QLatin1Char('|')),
                 warning);
    }
};

// The rules as Sys.ini keeps them in [Rules], read at start and stored on a change.
class RuleBookTest : public QObject {
    Q_OBJECT
private slots:
    void defaultsWithoutTheSection()
    {
        test::CoreRig rig;
        const voting::VoteRules &r = rig->ruleBook().rules();
        // Compares with a default-constructed VoteRules, which would follow any change of the
        // defaults; the checks below therefore pin the important values themselves.
        QVERIFY(r == voting::VoteRules());
        QVERIFY(!r.decide);
        QCOMPARE(r.ballot, voting::Ballot::Secret);
        QCOMPARE(r.quorum, Quorum::None);
        QCOMPARE(r.majority, Majority::Simple);
    }

    // The enum columns are plain ints because the file stores numbers: the rows fix which number
    // stands for which value, and renumbering an enum would break existing settings.
    void readAtStart_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("decide");
        QTest::addColumn<int>("quorum");
        QTest::addColumn<int>("quorumPercent");
        QTest::addColumn<int>("majority");
        QTest::addColumn<int>("ballot");
        QTest::newRow("all set") << QByteArray("[Rules]\r\nDecide=1\r\nQuorum=2\r\n"
                                               "QuorumPercent=60\r\nMajority=2\r\nBase=1\r\n"
                                               "Ballot=1\r\nSignedInOnly=1\r\n")
                                 << true << 2 << 60 << 2 << 1;
        // Each key falls back on its own to its default: 7 is no switch value, 0 percent becomes
        // 50, and a ballot that isn't a number reads as 0.
        QTest::newRow("out of range reads as the default")
            << QByteArray("[Rules]\r\nDecide=7\r\nQuorum=9\r\nQuorumPercent=0\r\nMajority=-1\r\n"
                          "Ballot=x\r\n")
            << false << 0 << 50 << 0 << 0;
    }
    void readAtStart()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, decide);
        QFETCH(int, quorum);
        QFETCH(int, quorumPercent);
        QFETCH(int, majority);
        QFETCH(int, ballot);
        test::CoreRig::Options options;
        // Has to be set before the rig is built, since the rules are read when the console starts.
        options.sysIni = section;
        test::CoreRig rig(options);
        const voting::VoteRules &r = rig->ruleBook().rules();
        QCOMPARE(r.decide, decide);
        QCOMPARE(int(r.quorum), quorum);
        QCOMPARE(r.quorumPercent, quorumPercent);
        QCOMPARE(int(r.majority), majority);
        QCOMPARE(int(r.ballot), ballot);
    }

    // Only what changed is written, after the sections an older console knows.
    void changeStoresWhatChanged()
    {
        test::CoreRig::Options options;
        options.sysIni = "[Online]\r\nMicOL=0,3\r\n";
        test::CoreRig rig(options);
        QSignalSpy changed(&rig->ruleBook(), &voting::RuleBook::changed);
        voting::VoteRules r = rig->ruleBook().rules();
        // Handing back the same rules is no change: no signal is sent and no section appears in
        // the file.
        rig->ruleBook().change(r);
        QCOMPARE(changed.size(), 0);
        QFile file(rig.file(QStringLiteral("Sys.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("[Rules]"));
        // Closed so that opening it again below reads the changed file from its beginning.
        file.close();

        r.decide = true;
        r.majority = Majority::ThreeQuarters;
        r.quorumUnits = 999;  // beyond the panel: the most there can be
        rig->ruleBook().change(r);
        QCOMPARE(changed.size(), 1);
        // The limit applies to the rules in force as well as to the file: 999 becomes 256 in both.
        QCOMPARE(rig->ruleBook().rules().quorumUnits, voting::MaxQuorumUnits);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares the whole file: the three changed keys are there, keys left at their defaults
        // such as Ballot are not, and the MicOL line keeps its text. QuorumUnits is stored even
        // though no quorum is in use.
        QCOMPARE(file.readAll(), QByteArray("[Language]\r\nsetlanguage=0\r\n[Online]\r\n"
                                            "MicOL=0,3\r\n\r\n[Rules]\r\nDecide=1\r\n"
                                            "QuorumUnits=256\r\nMajority=3\r\n"));
        file.close();

        // What was stored is what the next start reads.
        settings::SysIni stored(rig.appDir(), rig->language());
        // A second rule book on freshly read settings takes the place of a restart; sharing the
        // rig's own objects would not show that the values came from the file.
        voting::RuleBook again(stored);
        again.load();
        QVERIFY(again.rules() == rig->ruleBook().rules());
    }
};

// Both classes are registered separately. The .moc below serves their Q_OBJECT declarations in
// this .cpp and so has to come after them.
TAVENRA_TEST(VoteRulesTest)
TAVENRA_TEST(RuleBookTest)
#include "tst_voterules.moc"

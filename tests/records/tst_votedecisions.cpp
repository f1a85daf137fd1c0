// What the rules made of a vote is kept with it: the rules in force at its start, the line the
// room saw under the result, and the answers the rules left out of the tallies, and why. Files
// of the first version are upgraded in place, their rows kept.
#include "records/reader.h"
#include "records/store.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/recordsdb.h"
#include "support/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace tavenra;

namespace {

// The tests match these eleven columns by position: test::recordRows joins the values of a row
// with '|' and shows a value that was not recorded as '-'. Ordering by id puts the votes in the
// order they were taken.
const char *const decisionColumns =
    "select rule_decide, rule_quorum, rule_quorum_units, rule_quorum_percent, rule_majority,"
    " rule_base, rule_signed_in_only, outcome, decision, not_counted, not_counted_why from votes"
    " order by id";

// The rules are raw lines and [Rules] is the last section, so they can simply be appended. An
// empty argument leaves the section empty and the rules at their defaults.
test::CoreRig::Options withRules(const QByteArray &rules)
{
    test::CoreRig::Options o;
    o.sysIni = "[System]\r\nTitl=Budget meeting\r\n[Rules]\r\n" + rules;
    return o;
}

}  // namespace

// The tests drive the console's core by hand: they move its time through rig.time and let units
// answer through raw frames. Each one commits the records before reading them back, because the
// rows are compared in the file itself, not in memory.
class VoteDecisionRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void decisionAsTheRoomSawIt_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QList<int>>("signedIn");
        QTest::addColumn<QStringList>("answers");  // unit:key
        QTest::addColumn<QString>("recorded");     // the rules, then outcome, notCounted, why
        // The 1 and 50 are the quorum's units and percent when the rules name neither; %1 is the
        // place of the decision line.
        QTest::newRow("without rules: tallies only")
            << QByteArray() << QList<int>{} << QStringList{"3:1", "5:2", "7:1"}
            << QStringLiteral("0|0|1|50|0|0|0|0|%1|0|0");
        // Three answers meet the quorum of 3, and two Yes against one No give outcome 1.
        QTest::newRow("adopted by an absolute majority, quorum of 3 units")
            << QByteArray("Decide=1\r\nQuorum=1\r\nQuorumUnits=3\r\nMajority=1\r\nBase=1\r\n")
            << QList<int>{} << QStringList{"3:1", "5:1", "7:2"}
            << QStringLiteral("1|1|3|50|1|1|0|1|%1|0|0");
        // One answer from a panel of four units falls short of 100 percent: outcome 3.
        QTest::newRow("no quorum: all units on the panel needed")
            << QByteArray("Decide=1\r\nQuorum=2\r\nQuorumPercent=100\r\n") << QList<int>{}
            << QStringList{"3:1"} << QStringLiteral("1|2|1|100|0|0|0|3|%1|0|0");
        // The rule that only signed-in units count, and nobody signed in: every answer is
        // left out, and the records say so.
        QTest::newRow("signed-in units only, nobody signed in")
            << QByteArray("Decide=1\r\nSignedInOnly=1\r\n") << QList<int>{}
            << QStringList{"3:1", "5:1", "7:1"} << QStringLiteral("1|0|1|50|0|0|1|2|%1|3|1");
        // Units 7 and 9 answer without having signed in, so two answers are left out, with reason
        // 1. Two Yes from units 3 and 5 remain: outcome 1.
        QTest::newRow("signed-in units only, two signed in")
            << QByteArray("Decide=1\r\nSignedInOnly=1\r\nMajority=2\r\n") << QList<int>{3, 5}
            << QStringList{"3:1", "5:1", "7:2", "9:1"} << QStringLiteral("1|0|1|50|2|0|1|1|%1|2|1");
    }
    void decisionAsTheRoomSawIt()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QList<int>, signedIn);
        QFETCH(QStringList, answers);
        QFETCH(QString, recorded);
        test::CoreRig rig(withRules(rules));
        rig.units({3, 5, 7, 9});
        rig.receiveHex("FE18000701000C");
        rig->beginMeeting();
        // The sign-in must be over before the vote starts: unit 5 signing in and unit 5 pressing
        // key 1 send the same bytes, B2 05 0A 01, so what a frame means depends on the procedure
        // that is collecting at the time.
        if (!signedIn.isEmpty()) {
            rig->signIn().start();
            rig.time.advance(1000);
            rig->signIn().stop();
            for (const int unit : signedIn) {
                rig.time.advance(200);
                rig.receive(QByteArray(1, char(0xB2)) + char(unit) + char(0x0A) + char(0x01));
            }
            rig.time.advance(2000);
        }
        // The spy is attached before the start so that no line is missed; the test then takes the
        // last one.
        QSignalSpy lines(&rig->vote(), &voting::VoteProcedure::decisionLine);
        rig->vote().start(QStringLiteral("Budget"), QStringLiteral("Yes"), QStringLiteral("No"),
                          QStringLiteral("Abstain"), 2);
        // The vote lasts 2 seconds and the answers are fed in just after it; the further 2000 ms
        // let the collecting end.
        rig.time.advance(2100);
        for (const QString &answer : answers) {
            const QStringList unitKey = answer.split(QLatin1Char(':'));
            rig.receive(QByteArray(1, char(0xB2)) + char(unitKey[0].toInt()) + char(0x0A) +
                        char(unitKey[1].toInt()));
        }
        rig.time.advance(2000);
        QVERIFY(!rig->vote().collecting());
        rig->records().commit();

        // The line last shown is the one kept, word for word.
        const QString shown = lines.isEmpty() ? QString() : lines.last().at(0).toString();
        // A line is shown exactly when rules are set. Its wording is taken from the spy, so the
        // table above needs no copy of it.
        QCOMPARE(shown.isEmpty(), rules.isEmpty());
        QCOMPARE(test::recordRows(rig.file(QStringLiteral("records.db")),
                                  QLatin1String(decisionColumns)),
                 QStringList{recorded.arg(shown.isEmpty() ? QStringLiteral("-") : shown)});
    }

    // A later answer changes the decision on the page: the records follow it.
    void aLateAnswerChangesTheDecisionKept()
    {
        test::CoreRig rig(withRules("Decide=1\r\n"));
        rig.units({3, 5});
        rig.receiveHex("FE18000701000C");
        rig->beginMeeting();
        rig->vote().start(QStringLiteral("Budget"), QStringLiteral("Yes"), QStringLiteral("No"),
                          QStringLiteral("Abstain"), 2);
        rig.time.advance(2100);
        // Unit 3 alone answers, with key 2 (No): outcome 2.
        rig.receiveHex("B2030A02");
        rig.time.advance(2000);
        rig->records().commit();
        const QString rows = QStringLiteral("select outcome from votes");
        QCOMPARE(test::recordRows(rig.file(QStringLiteral("records.db")), rows),
                 QStringList{QStringLiteral("2")});
        // Unit 5 adds a Yes and unit 3 turns its No into a Yes, making two to none. The single row
        // read back shows that the vote was updated, not recorded a second time.
        rig.receiveHex("B2050A01");
        rig.receiveHex("B2030A01");
        rig->records().commit();
        QCOMPARE(test::recordRows(rig.file(QStringLiteral("records.db")), rows),
                 QStringList{QStringLiteral("1")});
    }

    // A file of the first version: the console upgrades it in place, keeps every row, and
    // what it did not record reads as not recorded.
    void firstVersionFileIsUpgraded()
    {
        test::CoreRig rig(withRules("Decide=1\r\n"));
        const QString file = rig.file(QStringLiteral("records.db"));
        // The old file must lie in the rig's directory before the meeting begins, so that the
        // console finds it when it records.
        QVERIFY(test::writeFirstVersionRecords(file));
        rig.units({3});
        rig->beginMeeting();
        rig->vote().start(QStringLiteral("Second"), QStringLiteral("Yes"), QStringLiteral("No"),
                          QStringLiteral("Abstain"), 2);
        rig.receiveHex("B2030A01");
        rig.time.advance(3000);
        rig->records().commit();

        QVERIFY(rig.notifier.errors.isEmpty());
        // A file put aside gets a name such as records-2026-03-05-090000.db, which this pattern
        // would find too.
        QCOMPARE(QDir(rig.dir.path()).entryList({QStringLiteral("records*.db")}),
                 QStringList{QStringLiteral("records.db")});
        QCOMPARE(test::recordRows(file, QStringLiteral("select version from schema_version")),
                 QStringList{QString::number(records::Store::SchemaVersion)});
        QCOMPARE(
            test::recordRows(file, QStringLiteral("select id, title from meetings")),
            (QStringList{QStringLiteral("1|Budget meeting"), QStringLiteral("2|Budget meeting")}));
        QCOMPARE(test::recordRows(file, QStringLiteral("select count(*) from vote_answers")),
                 QStringList{QStringLiteral("1")});
        // The old vote comes first, with a dash in all eleven columns; the new one holds the rules
        // in force when it started.
        const QStringList rows = test::recordRows(file, QLatin1String(decisionColumns));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], QStringLiteral("-|-|-|-|-|-|-|-|-|-|-"));
        QVERIFY2(rows[1].startsWith(QStringLiteral("1|0|1|50|0|0|0|1|通过：")),
                 qPrintable(rows[1]));

        const records::Reader reader(rig->records().database(), true);
        const std::vector<records::Vote> old = reader.votes(1);
        QCOMPARE(old.size(), size_t(1));
        QCOMPARE(old[0].counts[0], 2);
        // The dashes in the file come back as rules and notCounted that test false, so a caller
        // has to check them before use.
        QVERIFY(!old[0].decision.rules);
        QVERIFY(!old[0].decision.notCounted);
        QCOMPARE(reader.votes(2).at(0).decision.outcome, records::Outcome::Adopted);
    }

    // The upgrade is one transaction: a file it cannot finish is left as it was (and, being
    // unusable, goes aside like any other).
    void anUpgradeThatFailsChangesNothing()
    {
        test::CoreRig rig(withRules(QByteArray()));
        const QString file = rig.file(QStringLiteral("records.db"));
        QVERIFY(test::writeFirstVersionRecords(file));
        {
            // A column the upgrade adds, already there: its statement fails half-way.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("half-upgraded"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(
                QSqlQuery(db).exec(QStringLiteral("alter table votes add column decision text")));
            db.close();
        }
        // The block above has to end first: Qt wants the QSqlDatabase and its queries gone before
        // their connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("half-upgraded"));
        rig.units({3});
        rig->beginMeeting();
        rig->records().commit();

        // The name carries the rig's time, which stands still here because the test never advances
        // it.
        const QString aside = rig.file(QStringLiteral("records-2026-03-05-090000.db"));
        QCOMPARE(rig.notifier.errors.size(), 1);
        QCOMPARE(test::recordRows(aside, QStringLiteral("select version from schema_version")),
                 QStringList{QStringLiteral("1")});
        // recordRows hands back a failed query as a row starting with ERROR. That the column is
        // missing shows that nothing the upgrade added before failing was kept.
        QVERIFY(test::recordRows(aside, QStringLiteral("select rule_decide from votes"))
                    .value(0)
                    .startsWith(QStringLiteral("ERROR")));
        QCOMPARE(test::recordRows(aside, QStringLiteral("select title, count1 from votes")),
                 QStringList{QStringLiteral("Budget|2")});
        // Under the usual name the console has gone on with a new file of the current version.
        QCOMPARE(test::recordRows(file, QStringLiteral("select version from schema_version")),
                 QStringList{QString::number(records::Store::SchemaVersion)});
    }
};

TAVENRA_TEST(VoteDecisionRecordsTest)
#include "tst_votedecisions.moc"

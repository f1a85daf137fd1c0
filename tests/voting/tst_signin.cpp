/*
 * Drives the console's sign-in through a CoreRig, whose clock and serial line the test controls,
 * and checks the wire, the screen and the sign-in state. start() empties the count and sends the
 * opening command; stop() sends the closing one and begins a timed read of the panel's units. Key
 * answers received after that are counted once per unit, looked up in the participant database and
 * passed on to the count line, the pie and the grid. stop() has an effect only after a start().
 */
#include "voting/votelog.h"

#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
using test::CoreRig;
using test::keyAnswer;

namespace {

// Gives the SHA-256 digest of the whole file, or an empty array when it cannot be opened, which no
// real digest of 32 bytes equals.
QByteArray hashOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

// Sign-in on the console's own clock: opening and closing it at the units, the reading of
// every unit, and the count and list of those who signed in.
class SignInTest : public QObject {
    Q_OBJECT
private slots:
    // A complete sign-in runs first, so that start() has a count and a state to reset; on a fresh
    // rig the zeros checked at the end would prove nothing.
    void startOpensAndResetsTheCount()
    {
        CoreRig rig;
        rig.units({3, 7, 12, 20, 21});
        // A sign-in before: nine units signed in and their keys still count as sign-ins.
        rig->signIn().start();
        rig->signIn().stop();
        // Of units 1 to 9 only 3 and 7 are on the panel, yet the count becomes 9: a sign-in is not
        // limited to the units the rig lists.
        for (int unit = 1; unit <= 9; ++unit)
            rig.receive(keyAnswer(unit, 1));
        // Lets the read of the five units finish, so that the wire log made below holds only what
        // the second start sends.
        rig.time.runUntilIdle();
        // SignInActive is 1 after stop(), even once the read has ended, and 0 again after start().
        // Don't take it for the time between start and stop.
        QCOMPARE(rig->signIn().state().SignInActive, 1);
        QCOMPARE(rig->signIn().state().SignInCount, 9);
        test::WireLog wire(rig);
        test::SignInScreen screen(rig);

        const qint64 t = rig.time.now();
        rig->signIn().start();
        QCOMPARE(wire.lines, QStringList{QStringLiteral("%1 B1FF0904C2").arg(t)});
        QCOMPARE(screen.headings, QStringList{QStringLiteral("开始签到")});
        // All five panel units are outstanding again, 5 - 0 = 5, while the pie starts with both
        // shares at 0.
        QCOMPARE(screen.counts, QStringList{QStringLiteral("%1 签到：0     未签到；5").arg(t)});
        QCOMPARE(screen.pies,
                 (QList<QStringList>{{QStringLiteral("签到结果"), QStringLiteral("已签到=0"),
                                      QStringLiteral("未签到=0")}}));
        QCOMPARE(rig->signIn().state().SignInActive, 0);
        QCOMPARE(rig->signIn().state().SignInCount, 0);
        QVERIFY(!rig->signIn().polling());
        // start() leaves no timer behind; the timed read belongs to stop().
        QVERIFY(rig.time.idle());
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    // The closing command, the heading and the read all depend on an earlier start(), so a stray
    // stop() leaves wire, screen and state as they were.
    void stopWithoutStartDoesNothing()
    {
        CoreRig rig;
        rig.units({3});
        test::SignInScreen screen(rig);
        rig->signIn().stop();
        QVERIFY(rig.take().isEmpty());
        QVERIFY(!rig->signIn().polling());
        QCOMPARE(rig->signIn().state().SignInActive, 0);
        QVERIFY(screen.headings.isEmpty());
    }

    void stopClosesAndReadsThePanelInOrder()
    {
        CoreRig rig;
        // The units are deliberately out of numerical order: the read has to follow the panel's
        // order, 12, 3, 7.
        rig.units({12, 3, 7});
        test::SignInScreen screen(rig);
        rig->signIn().start();
        rig.time.advance(1000);
        test::WireLog wire(rig);
        rig->signIn().stop();
        QCOMPARE(wire.take(), QStringList{QStringLiteral("1000 B1FF0905C2")});
        QCOMPARE(screen.headings.last(), QStringLiteral("签到结束"));
        QCOMPARE(rig->signIn().state().SignInActive, 1);
        QVERIFY(rig->signIn().polling());
        // The first read comes one interval after stop(), not at once: 1000 + 200 = 1200 for unit
        // 12 (0C), then 1400 and 1600.
        QCOMPARE(rig->signIn().pollInterval(), 200);
        rig.time.runUntilIdle();
        QCOMPARE(wire.take(),
                 (QStringList{QStringLiteral("1200 B10C0A10C3"), QStringLiteral("1400 B1030A10C3"),
                              QStringLiteral("1600 B1070A10C3")}));
        QVERIFY(!rig->signIn().polling());
        // The clock stands at the last read, so polling ended with it and no empty tick followed
        // at 1800.
        QCOMPARE(rig.time.now(), 1600);
        // A second stop without a new start does nothing.
        rig->signIn().stop();
        QVERIFY(wire.lines.isEmpty());
        QVERIFY(rig.time.idle());
    }

    // Both languages expect the same figures; what differs is the wording, the participant table
    // (mt1 or mt2) and its column names.
    void signedInUnitsAreCountedOnceAndListed_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QStringList>("pie");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("chinese")
            << false << QStringLiteral("签到：3     未签到；2")
            << QStringList{QStringLiteral("签到结果"), QStringLiteral("签到=3"),
                           QStringLiteral("未签到=2")}
            << QStringLiteral("select 话筒地址,姓名,身份 From mt1 where 话筒地址 in (3,7,12)")
            << QStringList{QStringLiteral("3|张三|代表"), QStringLiteral("7|李四|主席")};
        QTest::newRow("english")
            << true << QStringLiteral("Attendance：3     No attendance；2")
            << QStringList{QStringLiteral("Attendance result"), QStringLiteral("Attendance=3"),
                           QStringLiteral("No attendance=2")}
            << QStringLiteral(
                   "select MICaddress,Name,Identity From mt2 where MICaddress in (3,7,12)")
            << QStringList{QStringLiteral("3|Zhang|Delegate"), QStringLiteral("7|Li|Chairman")};
    }
    // Five answers come from three different units, so the panel of five gives 3 signed in and 5 -
    // 3 = 2 not.
    void signedInUnitsAreCountedOnceAndListed()
    {
        QFETCH(bool, english);
        QFETCH(QString, countLine);
        QFETCH(QStringList, pie);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        CoreRig::Options options;
        options.english = english;
        CoreRig rig(options);
        // Participants for units 3, 5 and 7 only: unit 12 has no row.
        const QString made = test::sqlite(
            rig.dir.path(),
            QStringLiteral("delete from mt1 where 话筒地址 not in (3,5,7);"
                           "delete from mt2 where MICaddress not in (3,5,7);"
                           "update mt1 set 姓名='张三', 身份='代表' where 话筒地址=3;"
                           "update mt1 set 姓名='王五', 身份='代表' where 话筒地址=5;"
                           "update mt1 set 姓名='李四', 身份='主席' where 话筒地址=7;"
                           "update mt2 set Name='Zhang', Identity='Delegate' where MICaddress=3;"
                           "update mt2 set Name='Wang', Identity='Delegate' where MICaddress=5;"
                           "update mt2 set Name='Li', Identity='Chairman' where MICaddress=7;"));
        // Stops here if the participant rows could not be prepared, since the grid rows expected
        // below depend on them.
        QVERIFY2(!made.startsWith(QLatin1String("ERROR")), qPrintable(made));
        const QString database = rig.file(QStringLiteral("mt.mdb"));
        // Taken after the rows are edited, so that a later difference can only come from the
        // sign-in.
        const QByteArray before = hashOf(database);
        // The console started from another folder still finds the database beside it.
        QTemporaryDir elsewhere;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        // A failing check returns from the test early, so the folder is restored by a guard. It is
        // declared after the temporary folder and therefore runs before that folder is removed.
        const auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
        rig.units({3, 5, 7, 12, 20});
        test::SignInScreen screen(rig);
        rig->signIn().start();
        rig->signIn().stop();
        rig.receive(keyAnswer(3, 1));
        rig.receive(keyAnswer(7, 1));
        rig.receive(keyAnswer(7, 1));  // the same unit again
        rig.receive(keyAnswer(12, 1));
        rig.receive(keyAnswer(3, 1));

        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
        QCOMPARE(rig->signIn().state().SignInCount, 3);
        // The list has no repeats and is also what the query puts between its brackets.
        QCOMPARE(rig->signIn().SignedInList(), QStringLiteral("3,7,12"));
        QCOMPARE(rig->signIn().queryText(), query);
        QCOMPARE(screen.counts.last(), QStringLiteral("0 ") + countLine);
        // One line from start() and one for each new unit; the repeated answers of 7 and 3 add
        // none.
        QCOMPARE(screen.counts.size(), 1 + 3);
        QCOMPARE(screen.pies.last(), pie);
        QCOMPARE(screen.grids.size(), 3);
        // Unit 12 signed in but has no participant row, and unit 5 has a row but did not sign in,
        // so neither is shown.
        QCOMPARE(screen.grids.last(), rows);
        // The answers carry key 1, which in a vote would count for the first option; during a
        // sign-in it must not reach the tally.
        QCOMPARE(rig->vote().tally().VoteCount1, 0);
        // The database was read, not written, and nothing was made in the working folder.
        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("mt.mdb"))));
        QCOMPARE(hashOf(database), before);
    }

    // A missing database is reported like any failure of a received block, after the count
    // and the pie are updated; nothing is created in its place.
    void missingDatabaseIsReported()
    {
        CoreRig::Options options;
        options.database = false;
        CoreRig rig(options);
        rig.units({4, 6});
        test::SignInScreen screen(rig);
        rig->signIn().start();
        rig->signIn().stop();
        // One answer from unit 4, which leaves 1 of the 2 panel units outstanding.
        rig.receiveHex("B2040A01");
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY(rig.notifier.errors.first().contains(QStringLiteral("mt.mdb")));
        QCOMPARE(screen.counts.last(), QStringLiteral("0 签到：1     未签到；1"));
        QCOMPARE(screen.pies.last(),
                 (QStringList{QStringLiteral("签到结果"), QStringLiteral("签到=1"),
                              QStringLiteral("未签到=1")}));
        QVERIFY(!QFile::exists(rig.file(QStringLiteral("mt.mdb"))));
        // The unit stays signed in although its lookup failed.
        QCOMPARE(rig->signIn().SignedInList(), QStringLiteral("4"));
        // The grid shows nothing, not the rows of an earlier read.
        QCOMPARE(screen.grids, QList<QStringList>{QStringList{}});
    }
};

// The .moc included below holds the meta-object code of a Q_OBJECT class defined in a .cpp, so it
// has to follow the class.
TAVENRA_TEST(SignInTest)

#include "tst_signin.moc"

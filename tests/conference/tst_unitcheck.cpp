/*
 * Drives the console's microphone unit check through whole runs on a virtual clock and compares
 * the bytes sent, the panel, the captions, the saved list and the participant database. A test
 * starts the check, lets timer periods pass with ticks(), feeds answers as hex blocks and reads
 * the outcome. Answers reach the panel at once; identities go to the database when the check ends,
 * be it by its last tick, by the operator or by a failed send. CheckMode is 3 while a check is
 * open and 0 once it has ended.
 */
#include "base/micol.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

// Expected bytes for count addresses from first on, five for each: queries(3, 1) gives B1 03 0E 00
// C2. The length is passed to append because the fourth byte is zero and would end a C string
// early. The address takes one byte, so first + count must not exceed 256.
QByteArray queries(int first, int count)
{
    QByteArray all;
    for (int a = first; a < first + count; ++a) {
        const char q[] = {char(0xB1), char(a), 0x0E, 0x00, char(0xC2)};
        all.append(q, 5);
    }
    return all;
}

// The check in the console as it is wired, on the virtual clock, with the delivered
// database open in its program folder.
struct CheckRig : test::CoreRig {
    // Members are initialised after the base class, so the core already exists when the spies
    // attach, and they record from before the first start.
    QSignalSpy captions{&core().unitCheck(), &conference::UnitCheck::buttonCaptionChanged};
    QSignalSpy progress{&core().unitCheck(), &conference::UnitCheck::progressChanged};

    static Options with(bool english, bool database)
    {
        Options o;
        o.english = english;
        o.database = database;
        return o;
    }
    // Without a database nothing is opened here, so a test can create the file itself later or
    // provoke the failure to open it.
    explicit CheckRig(bool english = false, bool database = true)
        : test::CoreRig(with(english, database))
    {
        if (database)
            core().participantDb().open();
    }
    conference::UnitCheck &check() { return core().unitCheck(); }
    const PanelState &panel() const
    {
        return const_cast<CheckRig *>(this)->core().micPanel().state();
    }
    // An insert or update that works gives back an empty string, which the tests compare to catch
    // a failed set-up.
    QString sql(const QString &statements) { return test::sqlite(dir.path(), statements); }
    QString lastCaption() const
    {
        // last() must not be called on an empty list; a test that expects a caption then fails on
        // the empty text instead of crashing.
        return captions.isEmpty() ? QString() : captions.last().at(0).toString();
    }
    // n periods of the check timer.
    void ticks(int n) { time.advance(qint64(n) * conference::UnitCheck::Interval); }
};

// Order counts: the list is compared element by element with addresses(), which keeps units in the
// order of their first answer.
std::vector<quint8> units(std::initializer_list<int> list)
{
    std::vector<quint8> v;
    for (int a : list)
        v.push_back(quint8(a));
    return v;
}

}  // namespace

class UnitCheckTest : public QObject {
    Q_OBJECT
private slots:
    void checkAsksEveryAddressAndTakesTheAnswers_data()
    {
        QTest::addColumn<quint8>("english");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("idle");
        QTest::addColumn<QString>("identities");  // address|identity of the rows of 3 and 5
        QTest::newRow("Chinese: every row of a unit")
            << quint8(0) << QStringLiteral("停止检测") << QStringLiteral("话筒检测")
            << QStringLiteral("3|主席 5|代表 3|主席");
        QTest::newRow("English: the first row of a unit")
            << quint8(1) << QStringLiteral("Stop") << QStringLiteral("Checking of microphone")
            << QStringLiteral("3|Chairman 5|Delegate 3|old");
    }
    void checkAsksEveryAddressAndTakesTheAnswers()
    {
        QFETCH(quint8, english);
        QFETCH(QString, stop);
        QFETCH(QString, idle);
        QFETCH(QString, identities);
        CheckRig f(english == 1);
        const QString table = english ? QStringLiteral("mt2") : QStringLiteral("mt1");
        const QString address = english ? QStringLiteral("MICaddress") : QStringLiteral("话筒地址");
        const QString identity = english ? QStringLiteral("Identity") : QStringLiteral("身份");
        // An additional row for unit 3, inserted last and so third by rowid, tells the languages
        // apart: the Chinese table gets the new identity in both rows of unit 3, the English one
        // keeps "old" in the second.
        QCOMPARE(f.sql(QStringLiteral("insert into %1(%2, %3) values(3, 'old');")
                           .arg(table, address, identity)),
                 QString());

        f.check().startOrStop();
        QCOMPARE(f.check().CheckMode(), 3);
        QCOMPARE(f.lastCaption(), stop);
        QVERIFY(f.check().timerActive());
        QCOMPARE(f.check().CheckIndex(), 0);
        // One ask every 150 ms from the start.
        QList<qint64> askedAt;
        f.serial.onWrite = [&](const QByteArray &) { askedAt << f.time.now(); };

        // Four ticks ask addresses 0 to 3 and two more ask 4 and 5, so both units answer after
        // their own query.
        f.ticks(4);
        // The second byte is the address, the fourth the status and the fifth the role: 03, 01 and
        // C1. UnitState holds the status plus one, which leaves 0 for a unit that has not
        // answered; UnitKind holds the role byte unchanged.
        f.receiveHex("B2030E01C1");  // status 1: UnitState 2
        f.ticks(2);
        f.receiveHex("B2050E00C0");
        // 4 + 2 + 250 makes 256 ticks, one for each address from 0 to 255.
        f.ticks(250);
        QCOMPARE(f.written(), queries(0, 256));
        QCOMPARE(askedAt.size(), 256);
        // Starting sends nothing by itself: address 0 is asked at 150 ms, address 255 at 256 * 150
        // = 38400 ms.
        for (int i = 0; i < 256; ++i)
            QCOMPARE(askedAt[i], qint64(i + 1) * 150);
        QCOMPARE(f.check().progress(), 256);
        QCOMPARE(f.progress.last().at(0).toInt(), 256);
        // Still running until the next tick.
        QCOMPARE(f.check().CheckMode(), 3);
        QCOMPARE(f.lastCaption(), stop);

        // The 257th tick has no address left to ask. It sends nothing and closes the check: timer
        // off, idle caption back, list saved and identities stored.
        f.ticks(1);
        QCOMPARE(f.check().CheckMode(), 0);
        QCOMPARE(f.lastCaption(), idle);
        QVERIFY(!f.check().timerActive());
        QCOMPARE(f.written().size(), 256 * 5);
        QCOMPARE(f->micPanel().addresses(), units({3, 5}));
        QCOMPARE(f.panel().MicCount, 2);
        QCOMPARE(f.panel().MicOLList, QStringLiteral("3,5,"));
        QCOMPARE(f->participantDb().MicOLSaved(), QStringLiteral("3,5,"));
        QCOMPARE(f.panel().UnitState[3], quint8(2));
        QCOMPARE(f.panel().UnitKind[3], quint8(0xC1));
        QCOMPARE(micOLText(f.panel().UnitState), QStringLiteral("0,3,5"));
        QCOMPARE(
            f.sql(QStringLiteral("select %2 || '|' || %3 from %1 where %2 in (3,5) order by rowid;")
                      .arg(table, address, identity))
                .split(QLatin1Char('\n'))
                .join(QLatin1Char(' ')),
            identities);
        // Three rows for two units, because unit 3 has two of them.
        QCOMPARE(f->participantDb().model()->rowCount(), 3);
        QVERIFY(f.notifier.errors.isEmpty());
    }

    void startEmptiesThePanel()
    {
        CheckRig f;
        // f.units() is the rig's method that puts units on the panel, not the free units() above,
        // which only builds a list.
        f.units({4, 9});
        // Fills the saved list first, so that finding it empty below is the work of the start.
        f->participantDb().takeListAsProcessed();
        QCOMPARE(f->participantDb().MicOLSaved(), QStringLiteral("4,9,"));
        QSignalSpy cleared(&f->micPanel(), &conference::MicPanel::cleared);
        f.check().startOrStop();
        QCOMPARE(cleared.size(), 1);
        QVERIFY(f->micPanel().addresses().empty());
        QCOMPARE(f.panel().MicCount, 0);
        QCOMPARE(f.panel().UnitState[4], quint8(0));
        QVERIFY(f.panel().MicOLList.isEmpty());
        QVERIFY(f->participantDb().MicOLSaved().isEmpty());
        QCOMPARE(f.progress.last().at(0).toInt(), 0);
    }

    void operatorStopsAfterTenTicks()
    {
        CheckRig f;
        f.check().startOrStop();
        f.ticks(6);
        f.receiveHex("B2040E00C2");
        f.ticks(4);
        // The call that started the check also stops it, and the list is then processed as after a
        // full run: unit 4 is saved and gets the identity for role C2.
        f.check().startOrStop();
        QCOMPARE(f.check().CheckMode(), 0);
        QVERIFY(!f.check().timerActive());
        QCOMPARE(f.lastCaption(), QStringLiteral("话筒检测"));
        QCOMPARE(f.written(), queries(0, 10));
        QCOMPARE(f.check().progress(), 10);
        QCOMPARE(f->micPanel().addresses(), units({4}));
        QCOMPARE(f->participantDb().MicOLSaved(), QStringLiteral("4,"));
        QCOMPARE(f.sql(QStringLiteral("select 身份 from mt1 where 话筒地址=4;")),
                 QStringLiteral("副主席"));
        QCOMPARE(f->participantDb().model()->rowCount(), 1);

        // Late answers are not taken.
        f.receiveHex("B2060E00C0");
        // Address 6 was asked on the seventh tick, but with CheckMode back at 0 its answer leaves
        // no trace.
        QCOMPARE(f->micPanel().addresses(), units({4}));
        QCOMPARE(f.panel().UnitState[6], quint8(0));
    }

    void secondAnswerOfAUnitUpdatesItOnly()
    {
        CheckRig f;
        f.check().startOrStop();
        // No tick has passed: an open check takes an answer whether or not its address has been
        // asked yet.
        f.receiveHex("B2070E00C0");
        f.receiveHex("B2080E00C0");
        // Unit 7 keeps its first place and is not counted again, but its state goes from 1 to 2
        // and its kind from C0 to C1. The role of the last answer is the one written at the stop.
        f.receiveHex("B2070E01C1");
        QCOMPARE(f->micPanel().addresses(), units({7, 8}));
        QCOMPARE(f.panel().MicCount, 2);
        QCOMPARE(f.panel().MicOLList, QStringLiteral("7,8,"));
        QCOMPARE(f.panel().UnitState[7], quint8(2));
        QCOMPARE(f.panel().UnitKind[7], quint8(0xC1));
        f.check().startOrStop();
        QCOMPARE(f.panel().MicCount, 2);
        QCOMPARE(f.sql(QStringLiteral("select 身份 from mt1 where 话筒地址=7;")),
                 QStringLiteral("主席"));
    }

    void unknownRoleClearsTheIdentity()
    {
        CheckRig f;
        // The identity is filled beforehand, so an empty one afterwards must have been written by
        // the check.
        QCOMPARE(f.sql(QStringLiteral("update mt1 set 身份='主席' where 话筒地址=8;")), QString());
        f.check().startOrStop();
        f.receiveHex("B2080E0055");
        f.check().startOrStop();
        // In SQL, text joined to NULL gives NULL, so the brackets tell an empty string from a NULL
        // and from a row that does not exist.
        QCOMPARE(f.sql(QStringLiteral("select '[' || 身份 || ']' from mt1 where 话筒地址=8;")),
                 QStringLiteral("[]"));
    }

    void statusTwoIsShownButNotStored()
    {
        CheckRig f;
        f.check().startOrStop();
        // Status 2 becomes state 3. Unit 9 gets its place on the panel like unit 10, but the
        // online list text takes only unit 10, whose state is 1.
        f.receiveHex("B2090E02C0");
        f.receiveHex("B20A0E00C0");
        QCOMPARE(f.panel().UnitState[9], quint8(3));
        QCOMPARE(f->micPanel().addresses(), units({9, 10}));
        QCOMPARE(micOLText(f.panel().UnitState), QStringLiteral("0,10"));
    }

    // The database fails at the end of the check: the check stays open, answers are still
    // taken, and the check button stops it.
    // A network link whose port does not work: the first tick's send fails, the failure is
    // shown once and the check ends, instead of a message for each of 256 addresses.
    void aLinkThatCannotSendEndsTheCheckOnce()
    {
        CheckRig f;
        f->link().setRemote(QStringLiteral("127.0.0.2"), QStringLiteral("not a port"));
        f->link().setNetMode(1);
        f.check().start();
        QVERIFY(f.check().timerActive());
        // The first tick fails and stops the timer, so the time of the other two must not bring a
        // second error.
        f.ticks(3);
        QCOMPARE(f.notifier.errors.size(), 1);
        QVERIFY(!f.check().timerActive());
        QCOMPARE(f.check().CheckMode(), 0);
        QCOMPARE(f.lastCaption(), QStringLiteral("话筒检测"));
        // Nothing went out: the bar has not moved.
        QCOMPARE(f.check().progress(), 0);
        // The single signal is the 0 that the start emits.
        QCOMPARE(f.progress.size(), 1);
    }

    // The link fails in the middle of a check: the bar stands at the queries that went out,
    // and the answers taken until then are processed as a stop by the operator would.
    void aSendThatFailsMidwayKeepsWhatWasTaken()
    {
        CheckRig f;
        // Both identities are blanked so that the texts read at the end can only come from this
        // check.
        QVERIFY(f.sql(QStringLiteral("update mt1 set 身份='' where 话筒地址 in (2,3);")).isEmpty());
        f.check().start();
        f.ticks(4);
        QCOMPARE(f.written(), queries(0, 4));
        f.receiveHex("B2020E00C1");
        f.receiveHex("B2030E00C0");
        f->link().setRemote(QStringLiteral("127.0.0.2"), QStringLiteral("not a port"));
        f->link().setNetMode(1);
        // The fifth tick, due to ask address 4, meets the bad port instead of the serial line. The
        // bar therefore stays at 4, and the remaining two ticks find the timer stopped.
        f.ticks(3);
        QCOMPARE(f.notifier.errors.size(), 1);
        QVERIFY(!f.check().timerActive());
        QCOMPARE(f.check().CheckMode(), 0);
        QCOMPARE(f.lastCaption(), QStringLiteral("话筒检测"));
        QCOMPARE(f.check().progress(), 4);
        QCOMPARE(f.progress.last().at(0).toInt(), 4);
        QCOMPARE(f->participantDb().MicOLSaved(), QStringLiteral("2,3,"));
        QCOMPARE(f.sql(QStringLiteral("select 话筒地址||'|'||身份 from mt1 where 话筒地址 in (2,3) "
                                      "order by 话筒地址;")),
                 QStringLiteral("2|主席\n3|代表"));
        QCOMPARE(f->micPanel().addresses(), units({2, 3}));
    }

    void failureAtTheEndKeepsTheCheckOpen()
    {
        // No database is created, so storing the identities at the end has to fail.
        CheckRig f(false, false);
        f.check().startOrStop();
        f.receiveHex("B2020E00C0");
        // 256 queries and the closing tick. The saved list is taken even though the database step
        // fails, so it already holds unit 2 below.
        f.ticks(257);
        QCOMPARE(f.notifier.errors.size(), 1);
        QVERIFY2(f.notifier.errors.at(0).contains(f->participantDb().fileName()),
                 qPrintable(f.notifier.errors.at(0)));
        // The timer is off but the mode stays 3: the mode, not the timer, decides whether answers
        // are taken and what the button does.
        QCOMPARE(f.check().CheckMode(), 3);
        QCOMPARE(f.lastCaption(), QStringLiteral("停止检测"));
        QCOMPARE(f.check().buttonCaption(), QStringLiteral("停止检测"));
        QVERIFY(!f.check().timerActive());
        QCOMPARE(f->participantDb().MicOLSaved(), QStringLiteral("2,"));

        f.receiveHex("B2030E00C0");
        QCOMPARE(f->micPanel().addresses(), units({2, 3}));
        // This stops the check instead of starting it anew, so no query is added to the 256. The
        // database fails a second time, yet now the check ends.
        f.check().startOrStop();
        QCOMPARE(f.check().CheckMode(), 0);
        QCOMPARE(f.lastCaption(), QStringLiteral("话筒检测"));
        QCOMPARE(f.notifier.errors.size(), 2);
        QCOMPARE(f.written(), queries(0, 256));
    }

    void startUpOpensTheDatabaseForTheRestoredUnits_data()
    {
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("rows");
        QTest::newRow("units 3 and 5") << true << QStringLiteral("3,5,") << true << 2;
        QTest::newRow("no unit") << true << QString() << true << 0;
        QTest::newRow("no database") << false << QStringLiteral("3,") << false << 0;
    }
    void startUpOpensTheDatabaseForTheRestoredUnits()
    {
        QFETCH(bool, withDatabase);
        QFETCH(QString, restored);
        QFETCH(bool, opened);
        QFETCH(int, rows);
        // Built without a database because the rig would otherwise open it itself; here the
        // opening must be the work of restoreAtStartUp().
        CheckRig f(false, false);
        if (withDatabase)
            QVERIFY(test::createDeliveredDatabase(f.dir.path()));
        // The stored form begins with a 0 that is no unit, so "0,3,5," restores units 3 and 5
        // only.
        f->micPanel().restore(micOLAddresses(QStringLiteral("0,") + restored));
        // Unit 3 reported as chairman: processing the list would write its identity.
        if (restored.startsWith(QLatin1String("3,")))
            f->micPanel().unitAnswered(3, 0, 0xC1);
        QCOMPARE(f.panel().MicOLList, restored);
        QCOMPARE(f.check().restoreAtStartUp(), opened);
        // The saved list is taken even when the database cannot be opened.
        QCOMPARE(f->participantDb().MicOLSaved(), restored);
        QCOMPARE(f->participantDb().isOpen(), opened);
        QCOMPARE(f->participantDb().model()->rowCount(), rows);
        QCOMPARE(f.notifier.errors.size(), opened ? 0 : 1);
        if (!opened)
            QVERIFY(f.notifier.errors.at(0).contains(f->participantDb().fileName()));
        else  // nothing was processed: the restored units keep their rows as they are
            QCOMPARE(f.sql(QStringLiteral("select count(*) from mt1 where 身份<>'';")),
                     QStringLiteral("0"));
    }
};

// The .moc include has to follow the class: with Q_OBJECT used in a .cpp file, moc's output needs
// the full definition before it.
TAVENRA_TEST(UnitCheckTest)
#include "tst_unitcheck.moc"

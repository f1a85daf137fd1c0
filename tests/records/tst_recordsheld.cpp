// A records.db that another program holds (the sqlite3 shell in a transaction, a backup) is
// waited for: nothing is moved aside, the records wait in memory, and once the file is free
// they are written whole, under the ids the console handed out meanwhile.
#include "records/reader.h"
#include "records/recorder.h"
#include "records/store.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/heldfile.h"
#include "support/recordsdb.h"
#include "support/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

using namespace tavenra;

namespace {

// A console whose records file already holds yesterday's meeting, with a named ballot in
// force and units 3, 5 and 7 on the panel.
struct Console {
    Console() : rig(options())
    {
        test::RecordingNotifier quiet;
        records::Store earlier(file(), rig->language(), quiet, rig.time);
        records::Recorder recorder(earlier, rig.time);
        recorder.beginMeeting(QStringLiteral("yesterday"), false, {}, true);
        recorder.endMeeting();
        rig.units({3, 5, 7});
    }
    static test::CoreRig::Options options()
    {
        test::CoreRig::Options o;
        o.sysIni = "[Rules]\r\nBallot=1\r\n";
        return o;
    }
    QString file() const { return rig.file(QStringLiteral("records.db")); }
    QStringList rows(const QString &sql) const { return test::recordRows(file(), sql); }
    // The loop turns, and the clock moves on.
    void pass(qint64 ms)
    {
        QCoreApplication::processEvents();
        rig.time.advance(ms);
        QCoreApplication::processEvents();
    }
    // The names of the records files in the folder.
    QStringList recordsFiles() const
    {
        return QDir(rig.dir.path())
            .entryList({QStringLiteral("records*.db")}, QDir::Files, QDir::Name);
    }

    test::CoreRig rig;
};

}  // namespace

class RecordsHeldTest : public QObject {
    Q_OBJECT
private slots:
    // The meeting: a login, a speech of unit 3, a vote that units 3, 5 and 7 answer. The
    // file is held from one moment of it for a while.
    void heldFileIsWaitedFor_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<int>("notices");
        QTest::addColumn<int>("answersBefore");  // written before the file was taken
        QTest::newRow("from the login, briefly") << QStringLiteral("login") << 3000 << 0 << 0;
        QTest::newRow("from the login, long") << QStringLiteral("login") << 9000 << 1 << 0;
        QTest::newRow("from the vote's start") << QStringLiteral("vote") << 4000 << 0 << 0;
        QTest::newRow("in the collection, long") << QStringLiteral("answers") << 12000 << 1 << 1;
    }
    void heldFileIsWaitedFor()
    {
        QFETCH(QString, moment);
        QFETCH(int, heldMs);
        QFETCH(int, notices);
        QFETCH(int, answersBefore);
        Console c;
        test::HeldFile other(c.file());
        const QStringList meetingsBefore =
            c.rows(QStringLiteral("select id, title from meetings order by id"));
        qint64 takenAt = 0;
        const auto takeAt = [&](const char *here) {
            if (moment != QLatin1String(here))
                return;
            QVERIFY(other.take());
            takenAt = c.rig.time.now();
        };

        takeAt("login");
        c.rig->beginMeeting();
        c.rig->micPanel().toggleMic(3);
        c.pass(1000);
        c.rig->micPanel().toggleMic(3);
        c.pass(0);
        takeAt("vote");
        c.rig->vote().start(QStringLiteral("预算"), QStringLiteral("同意"),
                            QStringLiteral("不同意"), QStringLiteral("弃权"), 2);
        c.pass(2200);
        c.rig.receiveHex("B2030A01");
        c.pass(0);
        takeAt("answers");
        c.pass(200);
        c.rig.receiveHex("B2050A02");
        c.pass(200);
        c.rig.receiveHex("B2070A03");
        c.pass(1000);
        QVERIFY(!c.rig->vote().collecting());

        // Held: the file is as it was when taken, nothing went aside, the records wait.
        while (c.rig.time.now() < takenAt + heldMs - 500)
            c.pass(500);
        QVERIFY(c.rig->records().held());
        QVERIFY(c.rig->records().writesWaiting());
        QCOMPARE(c.rows(QStringLiteral("select count(*) from vote_answers")),
                 QStringList{QString::number(answersBefore)});
        QCOMPARE(c.recordsFiles(), QStringList{QStringLiteral("records.db")});
        QCOMPARE(c.rig.notifier.errors.size(), notices);

        // Let go: the next try writes everything, in order, whole.
        QVERIFY(other.release());
        c.pass(records::Store::RetryInterval);
        QVERIFY(!c.rig->records().held());
        QVERIFY(!c.rig->records().writesWaiting());
        QCOMPARE(c.recordsFiles(), QStringList{QStringLiteral("records.db")});
        QVERIFY(!c.rig->records().inMemory());
        const QStringList meetings =
            c.rows(QStringLiteral("select id, title from meetings order by id"));
        QCOMPARE(meetings.mid(0, 1), meetingsBefore);
        QCOMPARE(meetings.size(), 2);
        const QString today = meetings[1].section(QLatin1Char('|'), 0, 0);
        QCOMPARE(today, QString::number(c.rig->recorder().meeting()));
        QCOMPARE(c.rows(QStringLiteral("select kind, unit from events where meeting = %1 and "
                                       "kind in (5, 6, 9, 10) order by id")
                            .arg(today)),
                 (QStringList{QStringLiteral("5|3"), QStringLiteral("6|3"), QStringLiteral("9|-"),
                              QStringLiteral("10|-")}));
        // The vote's row is the one its events and answers name.
        QCOMPARE(c.rows(QStringLiteral("select v.meeting, v.count1, v.count2, v.count3, v.none,"
                                       " v.ended is not null from votes v where exists (select 1"
                                       " from events e where e.kind = 9 and e.ref = v.id)")),
                 QStringList{today + QStringLiteral("|1|1|1|0|1")});
        QCOMPARE(
            c.rows(QStringLiteral("select a.unit, a.key from vote_answers a join votes v on"
                                  " v.id = a.vote join events e on e.ref = v.id and e.kind ="
                                  " 10 order by a.unit")),
            (QStringList{QStringLiteral("3|1"), QStringLiteral("5|2"), QStringLiteral("7|3")}));

        // Told once, after the wait had lasted, and without waiting for the operator.
        QCOMPARE(c.rig.notifier.errors.size(), notices);
        QCOMPARE(c.rig.notifier.notices, c.rig.notifier.errors);
        if (notices > 0)
            QVERIFY2(c.rig.notifier.errors[0].contains(QStringLiteral("被其他程序占用")) &&
                         c.rig.notifier.errors[0].contains(c.file()),
                     qPrintable(c.rig.notifier.errors[0]));
    }

    // A wait that ends and comes back is news again; a wait told of is not told twice.
    void eachLongWaitIsToldOnce()
    {
        Console c;
        test::HeldFile other(c.file());
        c.rig->beginMeeting();
        c.pass(0);
        for (int wait = 1; wait <= 2; ++wait) {
            QVERIFY(other.take());
            for (int i = 0; i < 30; ++i) {
                c.rig->micPanel().toggleMic(3);
                c.pass(500);
            }
            QVERIFY(other.release());
            c.pass(records::Store::RetryInterval);
            QCOMPARE(c.rig.notifier.notices.size(), wait);
        }
        QCOMPARE(c.rows(QStringLiteral("select count(*) from events where kind in (5, 6)")),
                 QStringList{QStringLiteral("60")});
    }

    // Another program that shuts even readers out when the console starts: the file is left
    // as it is, and this run's records are kept in memory, where the records window finds
    // them.
    void fileThatCannotBeReadIsLeftAlone()
    {
        Console c;
        const QByteArray before = test::readFile(c.file());
        test::HeldFile other(c.file());
        QVERIFY(other.take(true));
        c.rig->beginMeeting();
        c.rig->micPanel().toggleMic(3);
        c.pass(1000);
        QVERIFY(other.release());
        QCOMPARE(test::readFile(c.file()), before);
        QCOMPARE(c.recordsFiles(), QStringList{QStringLiteral("records.db")});
        QVERIFY(c.rig->records().inMemory());
        QCOMPARE(c.rig.notifier.notices.size(), 1);
        QCOMPARE(c.rig.notifier.notices, c.rig.notifier.errors);
        QVERIFY2(c.rig.notifier.notices[0].contains(QStringLiteral("该文件保持原样")),
                 qPrintable(c.rig.notifier.notices[0]));
        const records::Reader reader(c.rig->records().database(), false);
        const std::vector<records::Meeting> meetings = reader.meetings();
        QCOMPARE(meetings.size(), size_t(1));
        QCOMPARE(reader.events(meetings[0].id, records::KindGroup::Speeches).size(), size_t(1));
    }
};

TAVENRA_TEST(RecordsHeldTest)
#include "tst_recordsheld.moc"

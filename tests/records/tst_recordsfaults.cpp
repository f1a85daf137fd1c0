// A records.db that is damaged or cannot be written never stops the console: the operator is
// told once, the file goes aside under a dated name, a new one starts, nothing else changes.
#include "records/reader.h"
#include "records/recorder.h"
#include "records/store.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/readonly.h"
#include "support/recordsdb.h"
#include "support/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using namespace tavenra;

namespace {

// The name a file set aside at the virtual clock's start gets.
const QString asideName = QStringLiteral("records-2026-03-05-090000.db");

// What the operator's other files hold before the records are touched.
struct OtherFiles {
    explicit OtherFiles(const test::CoreRig &rig)
        : rig_(rig), sysIni(test::readFile(rig.file(QStringLiteral("Sys.ini")))),
          database(test::readFile(rig.file(QStringLiteral("mt.mdb"))))
    {
    }
    bool unchanged() const
    {
        return test::readFile(rig_.file(QStringLiteral("Sys.ini"))) == sysIni &&
               test::readFile(rig_.file(QStringLiteral("mt.mdb"))) == database;
    }
    const test::CoreRig &rig_;
    QByteArray sysIni, database;
};

// The files of the program folder that are not the records' own.
QStringList othersIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    names.removeIf([](const QString &n) { return n.startsWith(QLatin1String("records")); });
    return names;
}

}  // namespace

class RecordsFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void damagedFileGoesAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a database at all") << QByteArray("minutes of 4 March\n").repeated(300);
        QTest::newRow("an SQLite header over damaged pages")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(8176, char(0xAB));
    }
    void damagedFileGoesAside()
    {
        QFETCH(QByteArray, bytes);
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        test::writeFile(file, bytes);
        const OtherFiles others(rig);
        const QStringList otherNames = othersIn(rig.dir.path());

        rig.units({3});
        rig->beginMeeting();
        rig->micPanel().toggleMic(3);
        rig.time.advance(1000);
        rig->micPanel().toggleMic(3);
        rig->records().commit();

        QCOMPARE(rig.notifier.errors.size(), 1);
        const QString aside = rig.file(asideName);
        QVERIFY2(rig.notifier.errors[0].contains(QDir::toNativeSeparators(aside)),
                 qPrintable(rig.notifier.errors[0]));
        QCOMPARE(test::readFile(aside), bytes);
        QCOMPARE(test::recordRows(file, QStringLiteral("select title from meetings")),
                 QStringList{QStringLiteral("xxxx")});
        QCOMPARE(test::recordRows(file, QStringLiteral("select count(*) from events where kind "
                                                       "in (5, 6)")),
                 QStringList{QStringLiteral("2")});
        QVERIFY(others.unchanged());
        QCOMPARE(othersIn(rig.dir.path()), otherNames);
        QVERIFY(!rig->records().inMemory());
    }

    // A records file the console may not write (left read-only by an administrator, say):
    // it goes aside with the earlier meetings in it, and the new meeting starts a new file.
    void unwritableFileGoesAside()
    {
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        {
            test::RecordingNotifier quiet;
            records::Store earlier(file, rig->language(), quiet, rig.time);
            records::Recorder recorder(earlier, rig.time);
            recorder.beginMeeting(QStringLiteral("yesterday"), false, {}, true);
            recorder.endMeeting();
        }
        const QByteArray before = test::readFile(file);
        const OtherFiles others(rig);
        {
            test::ReadOnlyPath readOnly(file, 0444, 0644);
            rig->beginMeeting();
            rig->records().commit();
        }
        QCOMPARE(rig.notifier.errors.size(), 1);
        const QString aside = rig.file(asideName);
        QVERIFY2(rig.notifier.errors[0].contains(QDir::toNativeSeparators(aside)),
                 qPrintable(rig.notifier.errors[0]));
        QCOMPARE(test::readFile(aside), before);
        QCOMPARE(test::recordRows(aside, QStringLiteral("select title from meetings")),
                 QStringList{QStringLiteral("yesterday")});
        QCOMPARE(test::recordRows(file, QStringLiteral("select title from meetings")),
                 QStringList{QStringLiteral("xxxx")});
        QVERIFY(others.unchanged());
    }

    // A folder the console may not write: the meeting is kept in memory, where the records
    // window and its exports still find it, until the console closes.
    void unwritableFolderKeepsTheMeetingInMemory()
    {
        test::CoreRig rig;
        const OtherFiles others(rig);
        const QStringList before = QDir(rig.dir.path()).entryList(QDir::Files, QDir::Name);
        rig.units({3});
        {
            test::ReadOnlyPath readOnly(rig.dir.path());
            rig->beginMeeting();
            rig->micPanel().toggleMic(3);
            rig->records().commit();
        }
        rig->micPanel().toggleMic(3);
        QCoreApplication::processEvents();
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY(rig.notifier.errors[0].contains(QStringLiteral("只保留到软件关闭")));
        QVERIFY(rig->records().inMemory());
        QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files, QDir::Name), before);
        QVERIFY(others.unchanged());
        const records::Reader reader(rig->records().database(), false);
        const std::vector<records::Meeting> meetings = reader.meetings();
        QCOMPARE(meetings.size(), size_t(1));
        QCOMPARE(reader.events(meetings[0].id, records::KindGroup::Speeches).size(), size_t(2));
    }

    // The disk fills up during the meeting: the file goes aside, and the meeting and its
    // running vote go on in a new file, the turn that failed with them.
    void faultDuringTheMeetingStartsANewFile()
    {
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        const OtherFiles others(rig);
        rig.units({3, 5});
        rig->beginMeeting();
        rig->vote().start(QStringLiteral("预算"), QStringLiteral("同意"), QStringLiteral("不同意"),
                          QStringLiteral("弃权"), 2);
        QCoreApplication::processEvents();
        QVERIFY(rig.notifier.errors.isEmpty());
        {
            QSqlQuery q(rig->records().database());
            QVERIFY(q.exec(QStringLiteral("pragma page_count")) && q.next());
            const int pages = q.value(0).toInt();
            q.finish();
            QVERIFY(q.exec(QStringLiteral("pragma max_page_count = %1").arg(pages)));
        }
        for (int i = 0; i < 3000; ++i)
            rig.receive(QByteArray::fromHex("FDEF03") + char((i + 1) % 2));
        QCoreApplication::processEvents();
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY2(rig.notifier.errors[0].contains(asideName), qPrintable(rig.notifier.errors[0]));

        rig.time.advance(2000);
        rig.receiveHex("B2050A02");
        rig.time.advance(1000);
        rig->micPanel().toggleMic(5);
        QCoreApplication::processEvents();
        QCOMPARE(rig.notifier.errors.size(), 1);
        QCOMPARE(test::recordRows(file, QStringLiteral("select title, began from meetings")),
                 test::recordRows(rig.file(asideName),
                                  QStringLiteral("select title, began from meetings")));
        QCOMPARE(test::recordRows(file, QStringLiteral("select title, count2, none, ended is not "
                                                       "null from votes")),
                 QStringList{QStringLiteral("预算|1|1|1")});
        // The new file holds the meeting and the vote it took over, and the whole burst.
        QCOMPARE(test::recordRows(file, QStringLiteral("select kind, unit from events where unit "
                                                       "is not 3 order by id")),
                 (QStringList{QStringLiteral("1|-"), QStringLiteral("9|-"), QStringLiteral("10|-"),
                              QStringLiteral("5|5")}));
        QCOMPARE(
            test::recordRows(file, QStringLiteral("select count(*) from events where unit = 3")),
            QStringList{QStringLiteral("3000")});
        QVERIFY(others.unchanged());
    }

    // While the operator reads of the fault, blocks go on being handled: what they record
    // belongs to the meeting the new file lists (the meeting keeps its id), and the message
    // does not hold up the receive path.
    void faultIsToldWithoutWaitingAndTheMeetingGoesOn()
    {
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        {
            test::RecordingNotifier quiet;
            records::Store earlier(file, rig->language(), quiet, rig.time);
            records::Recorder recorder(earlier, rig.time);
            recorder.beginMeeting(QStringLiteral("yesterday"), false, {}, true);
            recorder.endMeeting();
        }
        rig.units({3, 5});
        rig->beginMeeting();
        QCoreApplication::processEvents();
        const qint64 meeting = rig->recorder().meeting();
        {
            QSqlQuery q(rig->records().database());
            QVERIFY(q.exec(QStringLiteral("pragma page_count")) && q.next());
            const int pages = q.value(0).toInt();
            q.finish();
            QVERIFY(q.exec(QStringLiteral("pragma max_page_count = %1").arg(pages)));
        }
        rig.notifier.whileShowing = [&] {
            rig.notifier.whileShowing = nullptr;
            rig.receiveHex("FDEF0501");
        };
        for (int i = 0; i < 3000; ++i)
            rig.receive(QByteArray::fromHex("FDEF03") + char((i + 1) % 2));
        QCoreApplication::processEvents();
        rig->micPanel().toggleMic(5);
        rig->records().commit();

        QCOMPARE(rig.notifier.notices.size(), 1);
        QCOMPARE(rig.notifier.errors, rig.notifier.notices);
        QVERIFY2(rig.notifier.notices[0].contains(asideName), qPrintable(rig.notifier.notices[0]));
        QCOMPARE(rig->recorder().meeting(), meeting);
        QCOMPARE(test::recordRows(file, QStringLiteral("select id, title from meetings")),
                 QStringList{QStringLiteral("%1|xxxx").arg(meeting)});
        QCOMPARE(test::recordRows(file, QStringLiteral("select count(*) from events where meeting"
                                                       " not in (select id from meetings)")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(test::recordRows(file, QStringLiteral("select kind, unit from events where unit"
                                                       " = 5 order by id")),
                 (QStringList{QStringLiteral("5|5"), QStringLiteral("6|5")}));
        QCOMPARE(
            test::recordRows(file, QStringLiteral("select count(*) from events where unit = 3")),
            QStringList{QStringLiteral("3000")});
        // The records window lists the meeting of every event it can show.
        const records::Reader reader(rig->records().database(), false);
        const std::vector<records::Meeting> meetings = reader.meetings();
        QCOMPARE(meetings.size(), size_t(1));
        QCOMPARE(meetings[0].id, meeting);
        QCOMPARE(meetings[0].events, qint64(3000 + 2 + 1));
    }
};

TAVENRA_TEST(RecordsFaultsTest)
#include "tst_recordsfaults.moc"

#include "base/guard.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

// The windowless console on fake transports, with the delivered database in its folder.
struct Bench : test::CoreRig {
    // A whole check in which these units answer.
    void checkFound(const QList<int> &units, quint8 kind)
    {
        conference::UnitCheck &check = core().unitCheck();
        check.start();
        for (int a : units)
            receive(QByteArray::fromHex("B2") + char(a) + char(0x0E) + char(0x00) + char(kind));
        time.advance(qint64(conference::UnitCheck::Addresses + 1) *
                     conference::UnitCheck::Interval);
        if (check.CheckMode() == 3)
            check.stop();  // the operator ends a check that could not be processed
    }
};

QString identities(const QString &dir)
{
    return test::sqlite(dir,
                        QStringLiteral("select group_concat(\"话筒地址\" || '=' || \"身份\", ' ') "
                                       "from mt1 where \"身份\" <> '';"));
}

}  // namespace

class DatabaseFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Another program holds the database while the check's list is written.
    void lockedDatabaseRollsBackAndTheNextCheckWorks()
    {
        Bench bench;
        QTemporaryDir &dir = bench.dir;
        guarded(bench.notifier, [&] { bench->participantDb().open(); });
        QVERIFY(bench.notifier.errors.isEmpty());

        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                           QStringLiteral("other-writer"));
            other.setDatabaseName(dir.filePath(QStringLiteral("mt.mdb")));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY2(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")),
                     qPrintable(lock.lastError().text()));

            bench.checkFound({3, 5, 9}, 0xC0);
            QCOMPARE(bench.notifier.errors.size(), 1);
            QVERIFY(bench.notifier.errors.at(0).contains(QStringLiteral("mt.mdb")));

            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            lock.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-writer"));
        QCOMPARE(identities(dir.path()), QString());

        // The same units found again once the lock is gone: this time they are written.
        bench.notifier.clear();
        bench.checkFound({3, 5, 9}, 0xC0);
        QVERIFY2(bench.notifier.errors.isEmpty(),
                 qPrintable(bench.notifier.errors.join(QLatin1Char('\n'))));
        QCOMPARE(identities(dir.path()), QStringLiteral("3=代表 5=代表 9=代表"));
        QCOMPARE(bench->participantDb().MicOLSaved(), QStringLiteral("3,5,9,"));
    }

    // A write that fails in the middle of the list leaves none of the list written.
    void failureInTheMiddleWritesNothing()
    {
        Bench bench;
        QTemporaryDir &dir = bench.dir;
        QCOMPARE(
            test::sqlite(dir.path(), QStringLiteral("create trigger refuse9 before update on mt1 "
                                                    "when new.\"话筒地址\" = 9 "
                                                    "begin select raise(abort, 'refused'); end;")),
            QString());
        guarded(bench.notifier, [&] { bench->participantDb().open(); });
        bench.checkFound({3, 5, 9, 12}, 0xC1);
        QCOMPARE(bench.notifier.errors.size(), 1);
        QVERIFY(bench.notifier.errors.at(0).contains(QStringLiteral("refused")));
        QCOMPARE(identities(dir.path()), QString());

        // The fault removed, the same list goes through.
        QCOMPARE(test::sqlite(dir.path(), QStringLiteral("drop trigger refuse9;")), QString());
        bench.notifier.clear();
        bench.checkFound({3, 5, 9, 12}, 0xC1);
        QVERIFY(bench.notifier.errors.isEmpty());
        QCOMPARE(identities(dir.path()), QStringLiteral("3=主席 5=主席 9=主席 12=主席"));
    }

    void truncatedDatabase_data()
    {
        QTest::addColumn<int>("keep");
        QTest::newRow("empty") << 0;
        QTest::newRow("half a header") << 8;
        QTest::newRow("header only") << 100;
        QTest::newRow("first page") << 4096;
        QTest::newRow("two pages") << 8192;
        QTest::newRow("all but the last page") << -4096;
        QTest::newRow("one byte short") << -1;
    }
    // A truncated file: a clear error naming it, or the rows that remain; never a crash.
    void truncatedDatabase()
    {
        QFETCH(int, keep);
        Bench bench;
        QFile file(bench.file(QStringLiteral("mt.mdb")));
        const qint64 size = file.size();
        QVERIFY(size > 8192);
        QVERIFY(file.resize(keep >= 0 ? keep : size + keep));

        const bool opened = guarded(bench.notifier, [&] { bench->participantDb().open(); });
        if (opened) {
            bench.checkFound({1, 2, 3, 200, 255}, 0xC0);
            guarded(bench.notifier, [&] { bench->participantDb().countParticipants(255); });
        }
        for (const QString &error : bench.notifier.errors)
            QVERIFY2(error.contains(QStringLiteral("mt.mdb")), qPrintable(error));
        if (keep >= 0 && keep < 100)
            QCOMPARE(bench.notifier.errors.size(), 1);  // refused before the driver sees it
    }
};

TAVENRA_TEST(DatabaseFaultsTest)
#include "tst_databasefaults.moc"

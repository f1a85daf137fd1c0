#include "app/error.h"
#include "participants/participantdb.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "support/speed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

// A program folder with the delivered database and the console's view of it.
struct DbFixture {
    QTemporaryDir dir;
    SharedState state;
    participants::ParticipantDb db{state};
    explicit DbFixture(quint8 english = 0)
    {
        state.UseEnglish = english;
        state.AppDir = dir.path() + QLatin1Char('/');
    }
    bool create() { return test::createDeliveredDatabase(dir.path()); }
    QString sql(const QString &statements) { return test::sqlite(dir.path(), statements); }
    QString errorOfOpen()
    {
        try {
            db.open();
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The start of a Jet 4.0 (Access 2000) database file.
QByteArray accessFile()
{
    QByteArray b("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24);
    b.append(QByteArray(4096 - b.size(), '\x5A'));
    return b;
}

}  // namespace

class ParticipantDbTest : public QObject {
    Q_OBJECT
private slots:
    void deliveredDatabaseHasEveryAddressInBothTables()
    {
        DbFixture f;
        QVERIFY(f.create());
        QCOMPARE(f.sql(QStringLiteral("select count(*), count(distinct 话筒地址), min(话筒地址), "
                                      "max(话筒地址), max(length(姓名)) from mt1;")),
                 QStringLiteral("256|256|0|255|0"));
        QCOMPARE(
            f.sql(QStringLiteral("select count(*), count(distinct MICaddress), min(MICaddress), "
                                 "max(MICaddress), max(length(Name)) from mt2;")),
            QStringLiteral("256|256|0|255|0"));
        QCOMPARE(
            f.sql(QStringLiteral("select group_concat(name, ',') from pragma_table_info('mt1');")),
            QStringLiteral("话筒地址,姓名,身份,单位,职务,备注"));
        QCOMPARE(
            f.sql(QStringLiteral("select group_concat(name, ',') from pragma_table_info('mt2');")),
            QStringLiteral("MICaddress,Name,Identity,Organization,Title,Remarks"));
    }

    void buildStepLeavesAnExistingDatabaseAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/mt.mdb");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(accessFile());
        f.close();
        QVERIFY(test::createDeliveredDatabase(dir.path()));
        QCOMPARE(fileBytes(path), accessFile());
        QVERIFY(!QFile::exists(path + QStringLiteral(".partial")));
    }

    void openRefusesWhatIsNotAParticipantDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<quint8>("english");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << quint8(0) << QStringLiteral("找不到人员数据库");
        QTest::newRow("missing, English")
            << QByteArray() << quint8(1) << QStringLiteral("does not exist");
        QTest::newRow("Access file")
            << accessFile() << quint8(0) << QStringLiteral("不是 SQLite 数据库");
        QTest::newRow("Access file, English")
            << accessFile() << quint8(1) << QStringLiteral("is not an SQLite database");
        QTest::newRow("text file") << QByteArray("name,address\n") << quint8(1)
                                   << QStringLiteral("is not an SQLite database");
    }
    void openRefusesWhatIsNotAParticipantDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(quint8, english);
        QFETCH(QString, says);
        DbFixture f(english);
        const QString path = f.db.fileName();
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString error = f.errorOfOpen();
        QVERIFY2(error.contains(says), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!f.db.isOpen());
        // Nothing on disk changed: no file created, none altered, no journal left.
        if (content.isEmpty())
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(fileBytes(path), content);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), content.isEmpty() ? 0 : 1);
    }

    void openNeedsTableMt1()
    {
        DbFixture f(1);
        QCOMPARE(f.sql(QStringLiteral("create table other(a);")), QString());
        const QString error = f.errorOfOpen();
        QVERIFY2(error.contains(QStringLiteral("mt1")) && error.contains(f.db.fileName()),
                 qPrintable(error));
    }

    void identitiesAreWrittenForEveryOnlineUnit_data()
    {
        QTest::addColumn<quint8>("english");
        QTest::addColumn<QString>("rows");  // address|identity of the rows of 3, 5, 7, 9
        // Unit 5 has two rows, unit 7 none (it stays without), 9 reported an unknown type.
        QTest::newRow("Chinese: every row of the unit")
            << quint8(0) << QStringLiteral("3|主席 5|副主席 9| 5|副主席");
        QTest::newRow("English: the first row of the unit")
            << quint8(1) << QStringLiteral("3|Chairman 5|VIP 9| 5|old");
    }
    void identitiesAreWrittenForEveryOnlineUnit()
    {
        QFETCH(quint8, english);
        QFETCH(QString, rows);
        DbFixture f(english);
        QVERIFY(f.create());
        const QString table = english ? QStringLiteral("mt2") : QStringLiteral("mt1");
        const QString address = english ? QStringLiteral("MICaddress") : QStringLiteral("话筒地址");
        const QString identity = english ? QStringLiteral("Identity") : QStringLiteral("身份");
        QCOMPARE(f.sql(QStringLiteral("update %1 set %3='old';"
                                      "insert into %1(%2, %3) values(5, 'old');"
                                      "delete from %1 where %2=7;")
                           .arg(table, address, identity)),
                 QString());
        f.db.open();
        f.state.UnitKind[3] = 0xC1;
        f.state.UnitKind[5] = 0xC2;
        f.state.UnitKind[7] = 0xC0;
        f.state.UnitKind[9] = 0x55;
        f.state.MicOLList = QStringLiteral("3,5,7,9,");
        f.state.MicCount = 99;
        f.db.HTCheckList();

        QCOMPARE(f.state.MicOLSaved, QStringLiteral("3,5,7,9,"));
        QCOMPARE(f.state.MicCount, 4);
        QCOMPARE(f.sql(QStringLiteral("select %2 || '|' || %3 from %1 where %2 in (3,5,7,9) "
                                      "order by rowid;")
                           .arg(table, address, identity))
                     .split(QLatin1Char('\n'))
                     .join(QLatin1Char(' ')),
                 rows);
        QCOMPARE(
            f.sql(QStringLiteral("select count(*) from %1 where %2='old';").arg(table, identity)),
            QString::number(english ? 253 : 252));
        // The grid shows the rows of the online units.
        auto *model = f.db.model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->columnCount(), 6);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), address);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), identity);
    }

    void unchangedListIsNotProcessed()
    {
        DbFixture f;
        QVERIFY(f.create());
        f.db.open();
        f.state.UnitKind[4] = 0xC1;
        f.state.MicOLList = f.state.MicOLSaved = QStringLiteral("4,");
        f.state.MicCount = 1;
        f.db.HTCheckList();
        QCOMPARE(f.sql(QStringLiteral("select 身份 from mt1 where 话筒地址=4;")), QString());
        QCOMPARE(f.db.model()->rowCount(), 0);
        QCOMPARE(f.state.MicCount, 1);
    }

    void emptyListKeepsTheGrid()
    {
        DbFixture f;
        QVERIFY(f.create());
        f.db.open();
        f.db.showUnits({1, 2});
        f.state.MicOLSaved = QStringLiteral("1,2,");
        f.state.MicOLList.clear();
        f.db.HTCheckList();
        QCOMPARE(f.state.MicOLSaved, QString());
        QCOMPARE(f.db.model()->rowCount(), 2);
    }

    void countFailureEndsTheProcessingAndIsReported()
    {
        DbFixture f;
        QVERIFY(f.create());
        f.db.open();
        QCOMPARE(f.sql(QStringLiteral("alter table mt1 rename to gone;")), QString());
        f.state.MicOLList = QStringLiteral("1,");
        QVERIFY_THROWS_EXCEPTION(Error, f.db.HTCheckList());
        // Taken all the same, so the same list is not processed twice.
        QCOMPARE(f.state.MicOLSaved, QStringLiteral("1,"));
    }

    void englishIdentityErrorsAreDropped()
    {
        DbFixture f(1);
        QCOMPARE(
            f.sql(QStringLiteral(
                "create table mt1(a,b,c,d,e,f);"
                "create table mt2(MICaddress integer, Name, Ident, Organization, Title, Remarks);"
                "insert into mt2(MICaddress, Name) values(6, 'Ann');")),
            QString());
        f.db.open();
        f.state.UnitKind[6] = 0xC0;
        f.state.MicOLList = QStringLiteral("6,");
        f.db.HTCheckList();
        QCOMPARE(f.db.model()->rowCount(), 1);
        QCOMPARE(f.db.model()->data(f.db.model()->index(0, 1)).toString(), QStringLiteral("Ann"));
    }

    void tableOfFewerThanSixColumnsIsReported()
    {
        DbFixture f;
        QCOMPARE(f.sql(QStringLiteral("create table mt1(话筒地址 integer, 姓名, 身份);"
                                      "insert into mt1 values(2, 'x', '');")),
                 QString());
        f.db.open();
        try {
            f.db.showUnits({2});
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("mt1")), qPrintable(e.message()));
        }
    }

    // 256 units online, each with a row: the figure the operator waits for at the end of a
    // check, against the same statements each committed on its own.
    void processingAllUnitsIsQuick()
    {
        DbFixture f;
        QVERIFY(f.create());
        f.db.open();
        for (int a = 0; a < 256; ++a) {
            f.state.UnitKind[size_t(a)] = quint8(0xC0 + a % 3);
            f.state.MicOLList += QString::number(a) + QLatin1Char(',');
        }
        QElapsedTimer clock;
        clock.start();
        f.db.HTCheckList();
        const qint64 together = clock.elapsed();
        QCOMPARE(f.sql(QStringLiteral("select count(*) from mt1 where 身份='副主席';")),
                 QStringLiteral("85"));

        clock.restart();
        for (int a = 0; a < 256; ++a) {
            if (f.db.countParticipants(a) != 0)
                f.db.writeIdentity(a, participants::ParticipantDb::roleText(0xC0, false));
        }
        const qint64 apart = clock.elapsed();
        qInfo("HTCheckList for 256 units: %lld ms in one transaction, %lld ms without", together,
              apart);
        QCOMPARE(f.db.model()->rowCount(), 256);
        QVERIFY2(!test::speedBoundsChecked || together < 100,
                 qPrintable(QString::number(together)));
    }
};

TAVENRA_TEST(ParticipantDbTest)
#include "tst_participantdb.moc"

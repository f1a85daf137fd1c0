/*
 * Checks how the participant database is opened, how the list of online units becomes identities
 * and grid rows, and how failures surface. A test that needs the console builds a DbRig, shapes
 * the file with SQL, opens it, reports units through the panel's unitAnswered() and then calls
 * processOnlineList(). Whether that call does any work depends on the panel's MicOLList against
 * the database's MicOLSaved: an equal list is skipped. A Chinese console works on table mt1 and an
 * English one on mt2, and the two differ in how they treat a unit with several rows and an
 * identity that cannot be written.
 */
#include "base/error.h"
#include "participants/participantdb.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace tavenra;

namespace {

// The console's view of the participant database in a program folder of its own; the file
// is the delivered one unless `delivered` is false (then there is none).
struct DbRig {
    explicit DbRig(bool english = false, bool delivered = true) : rig(options(english, delivered))
    {
    }
    // Static because it runs in the initializer of rig, before any member of DbRig exists.
    static test::CoreRig::Options options(bool english, bool delivered)
    {
        test::CoreRig::Options o;
        // Picks the table as well as the language of the messages: mt2 with English column names
        // when set, mt1 with Chinese ones otherwise.
        o.english = english;
        o.database = delivered;
        return o;
    }
    participants::ParticipantDb &db() { return rig->participantDb(); }
    conference::MicPanel &panel() { return rig->micPanel(); }
    QString sql(const QString &statements) { return test::sqlite(rig.dir.path(), statements); }
    // Gives the message of the Error that open() throws, or a null string when it succeeds. An
    // exception of another type is not caught here and ends the test.
    QString errorOfOpen()
    {
        try {
            db().open();
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    }

    test::CoreRig rig;
};

// The start of a Jet 4.0 (Access 2000) database file.
QByteArray accessFile()
{
    // The length is given because the text holds zero bytes, the first one at its very start;
    // without it the array would come out empty. 4 + 15 + 5 bytes make the 24.
    QByteArray b("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24);
    // Pads to 4096 bytes, so the file has a body behind its header and a changed byte anywhere in
    // it shows in a comparison.
    b.append(QByteArray(4096 - b.size(), '\x5A'));
    return b;
}

}  // namespace

// Each test makes its own folder, directly or through a DbRig, so no test sees another's rows and
// their order does not matter.
class ParticipantDbTest : public QObject {
    Q_OBJECT
private slots:
    void deliveredDatabaseHasEveryAddressInBothTables()
    {
        QTemporaryDir dir;
        QVERIFY(test::createDeliveredDatabase(dir.path()));
        const auto sql = [&](const char *statements) {
            return test::sqlite(dir.path(), QString::fromUtf8(statements));
        };
        // Taken together, 256 rows, 256 distinct addresses, minimum 0 and maximum 255 mean that
        // each address from 0 to 255 has exactly one row. The last figure, the longest name, is 0:
        // the names are there but empty, since a column of NULLs would give no number.
        QCOMPARE(sql("select count(*), count(distinct 话筒地址), min(话筒地址), max(话筒地址), "
                     "max(length(姓名)) from mt1;"),
                 QStringLiteral("256|256|0|255|0"));
        QCOMPARE(sql("select count(*), count(distinct MICaddress), min(MICaddress), "
                     "max(MICaddress), max(length(Name)) from mt2;"),
                 QStringLiteral("256|256|0|255|0"));
        QCOMPARE(sql("select group_concat(name, ',') from pragma_table_info('mt1');"),
                 QStringLiteral("话筒地址,姓名,身份,单位,职务,备注"));
        QCOMPARE(sql("select group_concat(name, ',') from pragma_table_info('mt2');"),
                 QStringLiteral("MICaddress,Name,Identity,Organization,Title,Remarks"));
    }

    void buildStepLeavesAnExistingDatabaseAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/mt.mdb");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(accessFile());
        // Closed first so that the bytes are on disk, not in the QFile's buffer, when the build
        // step looks at the folder.
        f.close();
        QVERIFY(test::createDeliveredDatabase(dir.path()));
        QCOMPARE(test::readFile(path), accessFile());
        QVERIFY(!QFile::exists(path + QStringLiteral(".partial")));
    }

    // Supplies the rows for the test below, which Qt Test runs once per row. As empty content
    // stands for a missing file, a file of zero length cannot be expressed here.
    void openRefusesWhatIsNotAParticipantDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("找不到人员数据库");
        QTest::newRow("missing, English")
            << QByteArray() << true << QStringLiteral("does not exist");
        QTest::newRow("Access file")
            << accessFile() << false << QStringLiteral("是旧版控制台的 Access（Jet）数据库");
        QTest::newRow("Access file, English")
            << accessFile() << true << QStringLiteral("is an Access (Jet) database");
        QTest::newRow("text file")
            << QByteArray("name,address\n") << true << QStringLiteral("is not an SQLite database");
    }
    void openRefusesWhatIsNotAParticipantDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, english);
        QFETCH(QString, says);
        // No delivered database, so that mt.mdb is either absent or exactly the content of the
        // row.
        DbRig r(english, false);
        const QString path = r.db().fileName();
        // appDir() ends in a separator, which is why the name is appended directly.
        QCOMPARE(path, r.rig.appDir() + QStringLiteral("mt.mdb"));
        // The QFile's destructor closes the file at the end of this block, so the content is
        // written out before open() reads it.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Taken after the row's file is in place and before open(), so any difference later comes
        // from open() itself.
        const QStringList filesBefore = QDir(r.rig.dir.path()).entryList(QDir::Files);
        const QString error = r.errorOfOpen();
        QVERIFY2(error.contains(says), qPrintable(error));
        // The message has to name the full path too, whatever the reason for the refusal.
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!r.db().isOpen());
        // Nothing on disk changed: no file created, none altered, no journal left.
        if (content.isEmpty())
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(test::readFile(path), content);
        QCOMPARE(QDir(r.rig.dir.path()).entryList(QDir::Files), filesBefore);
    }

    void openNeedsTableMt1()
    {
        // An English console, whose participants are in mt2, still needs mt1 to be there: the
        // error has to name mt1.
        DbRig r(true, false);
        QCOMPARE(r.sql(QStringLiteral("create table other(a);")), QString());
        const QString error = r.errorOfOpen();
        QVERIFY2(error.contains(QStringLiteral("mt1")) && error.contains(r.db().fileName()),
                 qPrintable(error));
    }

    void identitiesAreWrittenForEveryOnlineUnit_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("rows");  // address|identity of the rows of 3, 5, 7, 9
        // Unit 5 has two rows, unit 7 none (it stays without), 9 reported an unknown type.
        QTest::newRow("Chinese: every row of the unit")
            << false << QStringLiteral("3|主席 5|副主席 9| 5|副主席");
        QTest::newRow("English: the first row of the unit")
            << true << QStringLiteral("3|Chairman 5|VIP 9| 5|old");
    }
    void identitiesAreWrittenForEveryOnlineUnit()
    {
        QFETCH(bool, english);
        QFETCH(QString, rows);
        DbRig r(english);
        const QString table = english ? QStringLiteral("mt2") : QStringLiteral("mt1");
        const QString address = english ? QStringLiteral("MICaddress") : QStringLiteral("话筒地址");
        const QString identity = english ? QStringLiteral("Identity") : QStringLiteral("身份");
        // Every row starts as 'old', so an untouched row can be told from one that was written.
        // The second row of unit 5 is inserted last and has the highest rowid, which puts it at
        // the end of the expected rows. One row added and one deleted leave 256.
        QCOMPARE(r.sql(QStringLiteral("update %1 set %3='old';"
                                      "insert into %1(%2, %3) values(5, 'old');"
                                      "delete from %1 where %2=7;")
                           .arg(table, address, identity)),
                 QString());
        r.db().open();
        // The check found these units, with these types.
        r.panel().unitAnswered(3, 0, 0xC1);
        // 0xC1 is written as chairman, 0xC2 as vice chairman (VIP in English) and 0xC0 as
        // delegate. 0x55 is none of these, and the identity of unit 9 becomes empty instead of
        // staying 'old'.
        r.panel().unitAnswered(5, 0, 0xC2);
        r.panel().unitAnswered(7, 0, 0xC0);
        r.panel().unitAnswered(9, 0, 0x55);
        QCOMPARE(r.panel().state().MicOLList, QStringLiteral("3,5,7,9,"));
        r.db().processOnlineList();

        QCOMPARE(r.db().MicOLSaved(), QStringLiteral("3,5,7,9,"));
        // Counts units, so unit 7 is included although it has no row.
        QCOMPARE(r.panel().state().MicCount, 4);
        QCOMPARE(r.sql(QStringLiteral("select %2 || '|' || %3 from %1 where %2 in (3,5,7,9) "
                                      "order by rowid;")
                           .arg(table, address, identity))
                     .split(QLatin1Char('\n'))
                     .join(QLatin1Char(' ')),
                 rows);
        // Of the 256 rows, Chinese rewrites four (3, both of 5, and 9) and leaves 252. English
        // rewrites only the first row of 5, so three change and 253 stay. This also shows that no
        // offline unit was touched.
        QCOMPARE(
            r.sql(QStringLiteral("select count(*) from %1 where %2='old';").arg(table, identity)),
            QString::number(english ? 253 : 252));
        // The grid shows the rows of the online units.
        auto *model = r.db().model();
        // Also four, but counted in rows: 3, 5 twice, and 9. Both rows of unit 5 are shown in
        // English too, where just one was written.
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->columnCount(), 6);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), address);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), identity);
    }

    void unchangedListIsNotProcessed()
    {
        // The start-up restored unit 4 and took the list as what the database already holds.
        DbRig r;
        r.db().open();
        r.panel().unitAnswered(4, 0, 0xC1);
        r.db().takeListAsProcessed();
        QCOMPARE(r.db().MicOLSaved(), QStringLiteral("4,"));
        r.db().processOnlineList();
        // Unit 4 reported 0xC1, so processing would have written the chairman's identity here; the
        // empty result shows that the list was skipped.
        QCOMPARE(r.sql(QStringLiteral("select 身份 from mt1 where 话筒地址=4;")), QString());
        QCOMPARE(r.db().model()->rowCount(), 0);
        QCOMPARE(r.panel().state().MicCount, 1);
    }

    // The counterpart of unchangedListIsNotProcessed(). The list reads "4," both times, so without
    // forgetProcessedList() it would equal the saved one and the identity would never be written.
    void processedAgainAfterACheckStarts()
    {
        DbRig r;
        r.db().open();
        r.panel().unitAnswered(4, 0, 0xC1);
        r.db().takeListAsProcessed();
        // A new check finds the same unit: its list is processed although it reads the same.
        r.db().forgetProcessedList();
        r.panel().clearForCheck();
        r.panel().unitAnswered(4, 0, 0xC1);
        r.db().processOnlineList();
        QCOMPARE(r.sql(QStringLiteral("select 身份 from mt1 where 话筒地址=4;")),
                 QStringLiteral("主席"));
        QCOMPARE(r.db().model()->rowCount(), 1);
    }

    void emptyListKeepsTheGrid()
    {
        DbRig r;
        r.db().open();
        r.rig.units({1, 2});
        // Makes the saved list hold units, so that the empty list after the check differs from it
        // and is not skipped as unchanged.
        r.db().takeListAsProcessed();
        r.db().showUnits({1, 2});
        // A check that finds nothing.
        r.panel().clearForCheck();
        r.db().processOnlineList();
        // The empty list is taken as processed, yet the two rows that showUnits() loaded stay in
        // the grid.
        QCOMPARE(r.db().MicOLSaved(), QString());
        QCOMPARE(r.db().model()->rowCount(), 2);
    }

    void countFailureEndsTheProcessingAndIsReported()
    {
        DbRig r;
        r.db().open();
        // Renamed after open(), because open() itself refuses a database without mt1.
        QCOMPARE(r.sql(QStringLiteral("alter table mt1 rename to gone;")), QString());
        r.rig.units({1});
        QVERIFY_THROWS_EXCEPTION(Error, r.db().processOnlineList());
        // Taken all the same, so the same list is not processed twice.
        QCOMPARE(r.db().MicOLSaved(), QStringLiteral("1,"));
    }

    void failureRollsTheWholeListBack()
    {
        // Unit 2 has a row whose identity cannot be written: unit 1, written before it in the
        // same transaction, keeps its old identity as well.
        DbRig r;
        // The trigger is created after the update, which it would otherwise abort at unit 2. Its
        // condition lets the write for unit 1 through, so there is something to roll back.
        QCOMPARE(r.sql(QStringLiteral("update mt1 set 身份='old' where 话筒地址 in (1, 2);"
                                      "create trigger refuse before update of 身份 on mt1 "
                                      "when new.话筒地址=2 begin select raise(abort, 'no'); end;")),
                 QString());
        r.db().open();
        r.panel().unitAnswered(1, 0, 0xC1);
        r.panel().unitAnswered(2, 0, 0xC1);
        QVERIFY_THROWS_EXCEPTION(Error, r.db().processOnlineList());
        QCOMPARE(r.sql(QStringLiteral("select group_concat(身份, ',') from mt1 "
                                      "where 话筒地址 in (1, 2);")),
                 QStringLiteral("old,old"));
    }

    void englishIdentityErrorsAreDropped()
    {
        // mt1 is there just to satisfy open(). In mt2 the identity column is called Ident, so
        // writing to Identity fails; a Chinese console throws when an identity cannot be written,
        // as failureRollsTheWholeListBack() shows.
        DbRig r(true, false);
        QCOMPARE(
            r.sql(QStringLiteral(
                "create table mt1(a,b,c,d,e,f);"
                "create table mt2(MICaddress integer, Name, Ident, Organization, Title, Remarks);"
                "insert into mt2(MICaddress, Name) values(6, 'Ann');")),
            QString());
        r.db().open();
        r.panel().unitAnswered(6, 0, 0xC0);
        r.db().processOnlineList();
        // The failed write does not stop the processing: the grid is still filled, with the name
        // in column 1.
        QCOMPARE(r.db().model()->rowCount(), 1);
        QCOMPARE(r.db().model()->data(r.db().model()->index(0, 1)).toString(),
                 QStringLiteral("Ann"));
    }

    void tableOfFewerThanSixColumnsIsReported()
    {
        DbRig r(false, false);
        QCOMPARE(r.sql(QStringLiteral("create table mt1(话筒地址 integer, 姓名, 身份);"
                                      "insert into mt1 values(2, 'x', '');")),
                 QString());
        // open() accepts the three columns; the shortage is reported only when rows are to be
        // shown.
        r.db().open();
        // Caught by hand because the message has to be checked, not just the type of the
        // exception.
        try {
            r.db().showUnits({2});
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("mt1")), qPrintable(e.message()));
        }
    }

    // A database of an earlier console has no organization column: nobody has one (SQLite
    // would read the column's quoted name as a text for every row).
    void aDatabaseWithoutOrganizationsGivesNone()
    {
        // Six columns, so the table is not refused for its width; what it lacks is 单位.
        DbRig r(false, false);
        QCOMPARE(
            r.sql(QStringLiteral("create table mt1(话筒地址 integer, 姓名, 身份, 职务, 备注, 其他);"
                                 "insert into mt1(话筒地址, 姓名) values(2, '张三');")),
            QString());
        r.db().open();
        // Were the quoted name read as a text, this would give "单位" itself.
        QCOMPARE(r.db().organizationOf(2), QString());
        const std::vector<participants::ParticipantDb::Listed> listed = r.db().listedParticipants();
        QCOMPARE(int(listed.size()), 1);
        QCOMPARE(listed.front().name, QStringLiteral("张三"));
        QCOMPARE(listed.front().organization, QString());
    }

    // 256 units online, each with a row: the list a check of a full system ends with.
    void processingAllUnits()
    {
        DbRig r;
        r.db().open();
        // The types go round in threes. As 256 is 3 * 85 + 1, remainder 0 (0xC0, delegate) comes
        // up 86 times and the other two 85 times each.
        for (int a = 0; a < 256; ++a)
            r.panel().unitAnswered(quint8(a), 0, quint8(0xC0 + a % 3));
        r.db().processOnlineList();
        // SQLite sorts these texts by their bytes, which gives 主席, 代表, 副主席.
        QCOMPARE(r.sql(QStringLiteral("select 身份, count(*) from mt1 group by 身份 "
                                      "order by 身份;"))
                     .split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("主席|85"), QStringLiteral("代表|86"),
                              QStringLiteral("副主席|85")}));
        QCOMPARE(r.db().model()->rowCount(), 256);
    }
};

TAVENRA_TEST(ParticipantDbTest)
#include "tst_participantdb.moc"

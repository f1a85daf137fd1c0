/*
 * Checks how a participant list travels between a CSV file and the console's database tables. The
 * first test class feeds bytes or files to the reader and compares the resulting encoding, rows
 * and errors as flat strings, so one comparison covers a whole result. The second class builds a
 * temporary rig, opens its participant database, prepares or inspects the tables with SQL, and
 * moves lists through importList and exportList. Import takes the list object the reader returns,
 * so the second class depends on the reader as well. Failures are expected as Error exceptions
 * whose text names the file involved.
 */
#include "base/error.h"
#include "participants/participantdb.h"
#include "participants/participantlist.h"
#include "settings/gb18030.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tavenra;
using participants::ParticipantList;

namespace {

// UseEnglish is a number rather than a bool, hence the explicit 1 or 0. The remaining fields keep
// their defaults.
LanguageState languageOf(bool english)
{
    LanguageState l;
    l.UseEnglish = english ? 1 : 0;
    return l;
}

// The flag picks the language of the error messages, not of the headers: the tests read Chinese
// headers and English ones under either setting.
ParticipantList read(const QByteArray &bytes, bool english = false)
{
    return participants::readParticipantList(bytes, languageOf(english));
}

QStringList errorsOf(const ParticipantList &list)
{
    QStringList out;
    for (const participants::ListError &e : list.errors)
        out << QStringLiteral("%1 %2").arg(e.line).arg(e.text);
    return out;
}

// Rows as "address|name|identity|organization|title|remarks".
QStringList rowsOf(const ParticipantList &list)
{
    QStringList out;
    for (const participants::ListRow &r : list.rows) {
        QStringList cells{QString::number(r.address)};
        // The address is a number of its own in the row, so the loop starts at Name and runs
        // through the remaining fields in enum order. A field without a column in the file shows
        // as an empty cell: "2|Bob||||" is a row with just a name.
        for (int f = participants::Name; f < participants::FieldCount; ++f)
            cells << r.values[size_t(f)];
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace

// A participant list file as it is read: its encoding, its columns, its rows and what is
// wrong with them, line by line.
class ParticipantListTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a function with the suffix _data first and then runs the test of the same name
    // once per row it added.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        // The second row ends in a comma, so its organization is present but empty; that must be
        // accepted without an error.
        const QString text = QStringLiteral("话筒地址,姓名,单位\r\n1,张三,财政局\r\n2,李四,\r\n");
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << QStringLiteral("UTF-8 (BOM)");
        QTest::newRow("UTF-8") << text.toUtf8() << QStringLiteral("UTF-8");
        // Like the row before it, this one has no byte order mark, so the reader has to tell the
        // two encodings apart from the bytes themselves.
        QTest::newRow("GBK") << settings::toGb18030(text) << QStringLiteral("GBK");
    }
    void encodings()
    {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // call in the _data function.
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        const ParticipantList list = read(bytes);
        QCOMPARE(list.encoding, encoding);
        QCOMPARE(errorsOf(list), QStringList());
        QCOMPARE(rowsOf(list), (QStringList{"1|张三||财政局||", "2|李四||||"}));
        // The has flags follow the header, not the cells: Organization is set although the second
        // row leaves it empty, and Identity is unset because no such column exists. An import
        // relies on this difference to know which columns to leave alone.
        QVERIFY(list.has[participants::Organization]);
        QVERIFY(!list.has[participants::Identity]);
        QVERIFY(!list.englishHeaders());
        QVERIFY(list.importable());
    }

    // Headers of either language, any case, in any order; other columns are passed over.
    void columnsMatchedByHeader()
    {
        // The separator here is a semicolon, which the reader must find out from the file. The
        // first remark contains one inside quotes and must stay a single cell.
        const ParticipantList list = read("Remarks;NAME;Seat;micaddress;身份\n"
                                          "\"first; row\";Ann Lee;A1;12;Chairman\n"
                                          ";Bob;A2;13;Delegate\n");
        QCOMPARE(errorsOf(list), QStringList());
        QCOMPARE(rowsOf(list),
                 (QStringList{"12|Ann Lee|Chairman|||first; row", "13|Bob|Delegate|||"}));
        QCOMPARE(list.ignoredColumns, QStringList{QStringLiteral("Seat")});
        // One Chinese heading (身份) among English ones does not make the list a Chinese one.
        QVERIFY(list.englishHeaders());
    }

    // Quoted fields with separators, quotes and line breaks; the line of a row is where it
    // begins.
    void quotedFields()
    {
        // Doubled quotes inside a quoted field stand for one quote, so "says ""hello""" is read as
        // says "hello". A line break within quotes is kept as written, here as CR LF.
        const ParticipantList list = read("MICaddress,Name,Remarks\r\n"
                                          "1,\"Smith, John\",\"says \"\"hello\"\"\"\r\n"
                                          "2,Mary,\"two\r\nlines\"\r\n"
                                          "3,Kim,x\r\n");
        QCOMPARE(errorsOf(list), QStringList());
        QCOMPARE(rowsOf(list), (QStringList{"1|Smith, John||||says \"hello\"",
                                            "2|Mary||||two\r\nlines", "3|Kim||||x"}));
        QCOMPARE(list.rows[2].line, 5);
    }

    void errorsByLine_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("address outside 0..255")
            << false << QByteArray("话筒地址,姓名\n1,甲\n256,乙\n-1,丙\nabc,丁\n")
            << QStringList{"3 地址“256”不在 0 到 255 之间。", "4 地址“-1”不在 0 到 255 之间。",
                           "5 地址“abc”不在 0 到 255 之间。"};
        QTest::newRow("address given twice")
            << true << QByteArray("MICaddress,Name\n7,A\n8,B\n\n7,C\n")
            << QStringList{"5 The address 7 is given twice (first on line 2)."};
        // Cells are trimmed before they are checked, so a name of two spaces is a missing name.
        QTest::newRow("missing name")
            << false << QByteArray("话筒地址,姓名\n1,  \n2,乙\n") << QStringList{"2 缺少姓名。"};
        QTest::newRow("missing address and name, English")
            << true << QByteArray("MICaddress,Name\n,\"\",x\n,Bob\n")
            << QStringList{"2 The address is missing.", "2 The name is missing.",
                           "3 The address is missing."};
        // Without a usable header the rows cannot be interpreted, so the header error is the only
        // one expected; Bob's row adds none.
        QTest::newRow("no address column")
            << true << QByteArray("Name,Title\nBob,Dr\n")
            << QStringList{"1 The first line must be the header, with an address column and a "
                           "name column (MICaddress and Name, or 话筒地址 and 姓名)."};
        // 姓名 and Name are two headings for the same field, so together they count as a repeated
        // column. The message quotes the second one.
        QTest::newRow("a column twice") << false << QByteArray("话筒地址,姓名,Name\n1,甲,A\n")
                                        << QStringList{"1 列“Name”出现了两次。"};
        QTest::newRow("quote not closed") << true << QByteArray("MICaddress,Name\n1,\"Ann\n2,Bob\n")
                                          << QStringList{"2 A quoted field is not closed."};
        QTest::newRow("header only") << false << QByteArray("话筒地址,姓名\r\n")
                                     << QStringList{"0 文件中只有表头，没有人员。"};
        // A file of blank lines alone is treated as empty, not as one with a bad header.
        QTest::newRow("empty") << true << QByteArray("\n\n") << QStringList{"0 The file is empty."};
    }
    void errorsByLine()
    {
        QFETCH(bool, english);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, errors);
        const ParticipantList list = read(bytes, english);
        QCOMPARE(errorsOf(list), errors);
        // A single error of whatever kind, in a row, the header or the file, is enough to bar the
        // list from import.
        QVERIFY(!list.importable());
    }

    // Several faults of one row are each reported, and the row is marked in the preview.
    void everyFaultOfARow()
    {
        const ParticipantList list = read("话筒地址,姓名\n1,甲\n1,\n300,丙\n");
        QCOMPARE(errorsOf(list), (QStringList{"3 地址 1 重复，第 2 行已经给出。", "3 缺少姓名。",
                                              "4 地址“300”不在 0 到 255 之间。"}));
        QCOMPARE(list.rows.size(), size_t(3));
        // The first row with address 1 stays unmarked although the second repeats it; only the
        // later one is at fault. Faulty rows remain in the list so that they can be shown.
        QVERIFY(!list.rows[0].faulty);
        QVERIFY(list.rows[1].faulty);
        QVERIFY(list.rows[2].faulty);
    }

    // What is written is read back as it was, formulas kept as text.
    void writtenListReadsBack()
    {
        const QStringList header{"MICaddress",   "Name",  "Identity",
                                 "Organization", "Title", "Remarks"};
        // The cells cover what CSV tends to damage: a formula, a separator inside a value, outer
        // spaces, literal quotes, a leading minus and a line break. The addresses are the two ends
        // of the permitted range.
        const QList<QStringList> rows{
            {"0", "=SUM(A1)", "Chairman", "Org, Inc.", "", " padded "},
            {"255", "张三", "代表", "\"Quoted\"", "-lead", "line\nbreak"},
        };
        const QByteArray csv = participants::participantCsv(header, rows);
        // An apostrophe in front of =SUM(A1) makes a spreadsheet take it as text, and the reader
        // must remove it again. Quotes are put around the value with a comma and the one with
        // outer spaces, while plain values go without.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                               "MICaddress,Name,Identity,Organization,Title,"
                               "Remarks\r\n0,'=SUM(A1),Chairman,\"Org, Inc.\",,\" padded \"\r\n"));
        const ParticipantList list = read(csv);
        QCOMPARE(list.encoding, QStringLiteral("UTF-8 (BOM)"));
        QCOMPARE(errorsOf(list), QStringList());
        // Values are trimmed as they are read.
        QCOMPARE(rowsOf(list), (QStringList{"0|=SUM(A1)|Chairman|Org, Inc.||padded",
                                            "255|张三|代表|\"Quoted\"|-lead|line\nbreak"}));
    }

    // A file of more rows than a list holds: the first 256 are kept for the preview, the
    // rest checked and counted; errors past the first 500 are counted.
    void longFilesAreCheckedNotKept()
    {
        QByteArray csv("MICaddress,Name\n");
        // The addresses run from 0 to 299, and address n stands on line n + 2, after the header.
        for (int n = 0; n < 300; ++n)
            csv += QByteArray::number(n) + ",P" + QByteArray::number(n) + "\n";
        ParticipantList list = read(csv, true);
        QCOMPARE(list.rows.size(), size_t(participants::MaxListRows));
        QCOMPARE(list.rowCount, 300);
        QCOMPARE(list.rows.back().address, 255);
        QCOMPARE(list.errorCount, 300 - 256 + 1);
        QCOMPARE(errorsOf(list).at(0),
                 QStringLiteral("258 The address \"256\" is outside 0..255."));
        QCOMPARE(errorsOf(list).at(1), QStringLiteral("258 A list holds at most 256 rows (one per "
                                                      "address); the rows from this line on are "
                                                      "too many."));
        QVERIFY(!list.importable());

        csv = "话筒地址,姓名\n";
        // Each row has two faults, an address out of range and no name, so 2000 rows give 4000
        // errors, and the surplus of rows adds one more.
        for (int n = 0; n < 2000; ++n)
            csv += "300,\n";
        list = read(csv);
        QCOMPARE(list.rowCount, 2000);
        QCOMPARE(list.rows.size(), size_t(participants::MaxListRows));
        QCOMPARE(list.errors.size(), size_t(participants::MaxListErrors));
        QCOMPARE(list.errorCount, 2 * 2000 + 1);
        QCOMPARE(list.errors.back().line, 251);
    }

    // Only a regular file is read, and no more of it than a list can be; what is refused
    // says why, naming the file.
    void listFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("says");  // empty: read
        QTest::newRow("a list") << "list" << true << QString();
        QTest::newRow("exactly the limit") << "limit" << true << QString();
        QTest::newRow("one byte over the limit")
            << "over" << true
            << QStringLiteral("is larger than 1 MiB, the most a participant list");
        QTest::newRow("a huge file, Chinese") << "huge" << false << QStringLiteral("大于 1 MiB");
        // The name of this kind is itself the path to read. The last branch of the test uses it
        // directly instead of creating a file.
        QTest::newRow("a device that never ends")
            << "/dev/zero" << true << QStringLiteral("is not a regular file");
        // A blocking open of a pipe for reading waits until someone opens it for writing. The
        // reader must refuse the pipe without waiting, or this test would hang.
        QTest::newRow("a pipe nobody writes to, Chinese")
            << "fifo" << false << QStringLiteral("不是普通文件");
        QTest::newRow("a folder") << "folder" << true << QStringLiteral("is not a regular file");
        QTest::newRow("missing") << "missing" << true << QStringLiteral("Cannot read the file");
        QTest::newRow("an Access database")
            << "access" << true << QStringLiteral("is an Access database, not a CSV file");
    }
    void listFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, english);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("list.csv"));
        const QByteArray header("MICaddress,Name\n");
        if (kind == QLatin1String("list")) {
            test::writeFile(path, header + "1,Ann\n");
        } else if (kind == QLatin1String("limit") || kind == QLatin1String("over")) {
            QByteArray bytes = header + "1,Ann\n";
            // Spaces fill the file to exactly MaxListBytes. They form a last line without content,
            // which must not turn into a row; "over" then adds one byte to the same content.
            bytes += QByteArray(participants::MaxListBytes - bytes.size(), ' ');
            test::writeFile(path, kind == QLatin1String("over") ? bytes + ' ' : bytes);
        } else if (kind == QLatin1String("huge")) {
            test::writeFile(path, header);
            // The qint64 comes first so that the product is computed in 64 bits; 4 GiB does not
            // fit in an int. The size is also 2^32, which would become 0 if it were cut to 32 bits
            // and so slip under the limit.
            QVERIFY(QFile::resize(path, qint64(4) * 1024 * 1024 * 1024));  // sparse
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("list.csv")));
        } else if (kind == QLatin1String("access")) {
            // The length is given explicitly because the data contains zero bytes, at which a
            // plain C string would end: 4 + 15 + 4 = 23.
            test::writeFile(path,
                            QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00", 23));
        } else if (kind != QLatin1String("missing")) {
            // The kind "missing" is excluded from this branch, so its path stays inside the
            // temporary folder, where nothing was created.
            path = kind;
        }
        const LanguageState language = languageOf(english);
        if (says.isEmpty()) {
            const ParticipantList list = participants::readParticipantListFile(path, language);
            QCOMPARE(rowsOf(list), QStringList{QStringLiteral("1|Ann||||")});
            return;
        }
        try {
            participants::readParticipantListFile(path, language);
            QFAIL("the file was taken");
        } catch (const Error &e) {
            // The message must give both the reason and the path.
            QVERIFY2(e.message().contains(says) && e.message().contains(path),
                     qPrintable(e.message()));
        }
    }

    void accessHeader()
    {
        QVERIFY(participants::isAccessFile(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20)));
        QVERIFY(participants::isAccessFile(QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20)));
        QVERIFY(!participants::isAccessFile(QByteArray("SQLite format 3\x00", 16)));
        // The name alone is not enough: it has to stand behind the four leading bytes, as in the
        // two accepted headers.
        QVERIFY(!participants::isAccessFile(QByteArray("Standard Jet DB")));
    }
};

// A list written into mt1 or mt2 and taken out again.
class ListImportTest : public QObject {
    Q_OBJECT
private slots:
    // Addresses of the list take its values; the others keep their rows; an address without
    // a row gets one.
    void importWritesTheListAndKeepsTheRest()
    {
        test::CoreRig rig;
        rig->participantDb().open();
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("update mt1 set 姓名='旧名', 身份='主席', 备注='keep' "
                                             "where 话筒地址 in (4,5);"
                                             "delete from mt1 where 话筒地址=9;")),
                 QString());
        // This list has no identity or remarks column, so address 5 must keep 主席 and "keep" while
        // its name and organization change. Address 9, whose row was deleted above, gets a new
        // one.
        const ParticipantList list = read("话筒地址,姓名,单位\n5,王五,外交部\n9,赵六,\n");
        QVERIFY(list.importable());
        QCOMPARE(rig->participantDb().importList(list, QStringLiteral("mt1")), 2);
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("select 话筒地址,姓名,身份,单位,备注 from mt1 "
                                             "where 话筒地址 in (4,5,9) order by 话筒地址;")),
                 QStringLiteral("4|旧名|主席||keep\n5|王五|主席|外交部|keep\n9|赵六|||"));
        // The deletion left 255 rows and the import inserted one, for address 9. Address 5 was
        // updated in place, otherwise the count would differ.
        QCOMPARE(test::sqlite(rig.dir.path(), QStringLiteral("select count(*) from mt1;")),
                 QStringLiteral("256"));
        // The English table is another list.
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("select count(*) from mt2 where Name<>'';")),
                 QStringLiteral("0"));
    }

    // A failure half-way leaves the table as it was: all or nothing.
    void importIsAllOrNothing()
    {
        test::CoreRig::Options english;
        english.english = true;
        test::CoreRig rig(english);
        rig->participantDb().open();
        // SQLite's raise(abort) undoes just the statement that fired the trigger and leaves an
        // open transaction and its earlier changes in place. The import therefore has to roll back
        // by itself. The trigger fires on an update, so it depends on address 200 already having a
        // row.
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("create trigger refuse before update on mt2 "
                                             "when new.MICaddress = 200 begin "
                                             "select raise(abort, 'refused'); end;")),
                 QString());
        QByteArray csv("MICaddress,Name\n");
        for (int a = 0; a < 256; ++a)
            csv += QByteArray::number(a) + ",Person " + QByteArray::number(a) + "\n";
        const ParticipantList list = read(csv, true);
        QVERIFY(list.importable());
        try {
            rig->participantDb().importList(list, QStringLiteral("mt2"));
            QFAIL("the import went through");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("refused")), qPrintable(e.message()));
            // The text from SQLite is not enough for the user, so the message has to name the
            // database file too.
            QVERIFY(e.message().contains(rig->participantDb().fileName()));
        }
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("select count(*) from mt2 where Name<>'';")),
                 QStringLiteral("0"));
        // Nothing is held open: the next import goes through.
        QCOMPARE(test::sqlite(rig.dir.path(), QStringLiteral("drop trigger refuse;")), QString());
        // The same list object is used again: a failed import must leave it importable.
        QCOMPARE(rig->participantDb().importList(list, QStringLiteral("mt2")), 256);
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("select Name from mt2 where MICaddress=200;")),
                 QStringLiteral("Person 200"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("mt1") << QStringLiteral("mt1");
        QTest::newRow("mt2") << QStringLiteral("mt2");
    }
    // Export, then import into a fresh database: the participants are the same.
    void roundTrip()
    {
        QFETCH(QString, table);
        const bool english = table == QLatin1String("mt2");
        // Column names come from the table's language, so one body of SQL serves both tables.
        const QString address = participants::fieldColumn(participants::Address, english);
        const QString name = participants::fieldColumn(participants::Name, english);
        const QString remarks = participants::fieldColumn(participants::Remarks, english);
        test::CoreRig from;
        from->participantDb().open();
        // Matches every third address. The "% 3" with a space is SQL's modulo; arg() replaces only
        // a percent sign directly followed by a number. The remark combines a formula, a comma and
        // quotes, so the export must both guard and quote it.
        QCOMPARE(test::sqlite(from.dir.path(),
                              QStringLiteral("update %1 set %2='名 '||%3, %4='=1+1, \"x\"' "
                                             "where %3 % 3 = 0;")
                                  .arg(table, name, address, remarks)),
                 QString());
        const QString csv = from.file(QStringLiteral("list.csv"));
        // The multiples of 3 from 0 to 255 number 255 / 3 + 1 = 86. The other addresses have no
        // name and no unit online, so they are not exported.
        QCOMPARE(from->participantDb().exportList(table, csv).rows, 86);
        const QByteArray bytes = test::readFile(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\r\n0,名 0,"));

        test::CoreRig to;
        to->participantDb().open();
        const ParticipantList list = read(bytes);
        // The header language follows the exported table, not the console's setting, which is left
        // at its default in both rigs.
        QCOMPARE(list.englishHeaders(), english);
        QCOMPARE(errorsOf(list), QStringList());
        QCOMPARE(to->participantDb().importList(list, table), 86);
        const QString all = QStringLiteral("select * from %1 order by %2;").arg(table, address);
        // Selecting all columns in address order also shows that rows outside the list are the
        // same in both databases.
        QCOMPARE(test::sqlite(to.dir.path(), all), test::sqlite(from.dir.path(), all));
    }

    // An export holds the rows the page shows (the units online, named or not yet) and
    // every participant besides; the template holds every address, a list to fill in.
    void exportRows_data()
    {
        QTest::addColumn<bool>("asTemplate");
        QTest::addColumn<QByteArray>("starts");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("unnamed");
        // Units 3 and 4 are listed because they are online, though neither has a name, and 7
        // because it has one, though it is offline. That gives three rows, two of them unnamed.
        QTest::newRow("listed") << false
                                << QByteArray("话筒地址,姓名,身份,单位,职务,备注\r\n"
                                              "3,,代表,,,\r\n"
                                              "4,,,,,\r\n"
                                              "7,张三,,外交部,,\r\n")
                                << 3 << 2;
        // Address 9 appears as an empty line even though its row is gone from the table, and 300
        // is left out. Of the 256 addresses only 7 has a name, which leaves 255 unnamed.
        QTest::newRow("template") << true
                                  << QByteArray("话筒地址,姓名,身份,单位,职务,备注\r\n"
                                                "0,,,,,\r\n"
                                                "1,,,,,\r\n"
                                                "2,,,,,\r\n"
                                                "3,,代表,,,\r\n"
                                                "4,,,,,\r\n"
                                                "5,,,,,\r\n"
                                                "6,,,,,\r\n"
                                                "7,张三,,外交部,,\r\n"
                                                "8,,,,,\r\n"
                                                "9,,,,,\r\n")
                                  << 256 << 255;
    }
    void exportRows()
    {
        QFETCH(bool, asTemplate);
        QFETCH(QByteArray, starts);
        QFETCH(int, rows);
        QFETCH(int, unnamed);
        test::CoreRig rig;
        rig->participantDb().open();
        rig.units({3, 4, 9});
        // Unit 9 is online but has lost its row; address 300 is no seat at all.
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("update mt1 set 姓名='张三', 单位='外交部' "
                                             "where 话筒地址=7;"
                                             "update mt1 set 身份='代表' where 话筒地址=3;"
                                             "delete from mt1 where 话筒地址=9;"
                                             "insert into mt1 (话筒地址) values (300);")),
                 QString());
        const QString path = rig.file(QStringLiteral("list.csv"));
        const auto which = asTemplate ? participants::ParticipantDb::ExportRows::Template
                                      : participants::ParticipantDb::ExportRows::Listed;
        const participants::ParticipantDb::Exported written =
            rig->participantDb().exportList(QStringLiteral("mt1"), path, which);
        QCOMPARE(written.rows, rows);
        QCOMPARE(written.unnamed, unnamed);
        const QByteArray bytes = test::readFile(path);
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBF" + starts), bytes.left(300).constData());
        // One line for the header and one for each row; no cell in this data contains a line break
        // that would add to the count.
        QCOMPARE(bytes.count("\r\n"), rows + 1);
        // The listed export must end where the expected text ends; the 3 is the byte order mark.
        // The template is too long to spell out, so its start, its line count and its last line
        // are checked.
        if (asTemplate)
            QVERIFY(bytes.endsWith("\r\n255,,,,,\r\n"));
        else
            QCOMPARE(bytes.size(), starts.size() + 3);
        // What was written is a list: the names filled in, it imports.
        QByteArray filled = bytes;
        // Replacement goes left to right without overlap: "0,,,,," becomes "0,某,,某,,". Each
        // missing name is filled, and some other empty cells with it, which does not matter
        // because only errors and the row count are compared. The row of 7 keeps its own name.
        filled.replace(",,", ",某,");
        const ParticipantList list = read(filled);
        QCOMPARE(errorsOf(list), QStringList());
        QCOMPARE(int(list.rows.size()), rows);
    }

    void exportFailureNamesTheFile()
    {
        test::CoreRig rig;
        rig->participantDb().open();
        // The parent folders do not exist, and the export is expected to fail rather than create
        // them.
        const QString path = rig.file(QStringLiteral("no/such/folder/list.csv"));
        try {
            rig->participantDb().exportList(QStringLiteral("mt1"), path);
            QFAIL("the export went through");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
    }

    // An Access file of an earlier console: named as such, with the way over; untouched.
    void accessFileExplainsTheWayOver_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("Chinese") << false
                                 << QStringList{"是旧版控制台的 Access（Jet）数据库",
                                                "文件未作任何改动",
                                                "sudo apt-get install mdbtools",
                                                "mt-access.mdb\" mt1 > mt1.csv",
                                                "mt-access.mdb\" mt2 > mt2.csv",
                                                "./run",
                                                "把 mt1.csv 导入中文名单、mt2.csv 导入英文名单"};
        QTest::newRow("English")
            << true
            << QStringList{
                   "is an Access (Jet) database of an earlier console",
                   "the file was left unchanged",
                   "sudo apt-get install mdbtools",
                   "mt-access.mdb\" mt1 > mt1.csv",
                   "mt-access.mdb\" mt2 > mt2.csv",
                   "./run",
                   "import mt1.csv into the Chinese list and mt2.csv into the English list"};
    }
    void accessFileExplainsTheWayOver()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, says);
        test::CoreRig::Options options;
        options.english = english;
        // The test needs to put its own file at fileName() before open() looks there, so the rig
        // is told not to provide a database.
        options.database = false;
        test::CoreRig rig(options);
        const QString path = rig->participantDb().fileName();
        QByteArray access("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24);
        access.append(QByteArray(2048, '\x11'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(access);
        // Closing writes out the buffered bytes, so open() below finds the complete file.
        file.close();
        // If open() does not throw, the message stays empty and the first comparison in the loop
        // below fails, so no separate QFAIL is needed.
        QString message;
        try {
            rig->participantDb().open();
        } catch (const Error &e) {
            message = e.message();
        }
        for (const QString &part : says)
            QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY(message.contains(path));
        QVERIFY(!rig->participantDb().isOpen());
        // The refusal must leave the file byte for byte as it was, since the instructions in the
        // message depend on converting it afterwards.
        QCOMPARE(test::readFile(path), access);
        // Nor does the import or the export reach it.
        QVERIFY_THROWS_EXCEPTION(Error, rig->participantDb().importList(
                                            read("话筒地址,姓名\n1,甲\n"), QStringLiteral("mt1")));
        // After the failed open, both calls must throw as well instead of creating a new database
        // in the place of the old file.
        QVERIFY_THROWS_EXCEPTION(
            Error, rig->participantDb().exportList(QStringLiteral("mt1"), rig.file("out.csv")));
        QCOMPARE(test::readFile(path), access);
    }
};

// Both classes carry Q_OBJECT inside a .cpp file, so the moc output is included at the end, after
// their definitions.
TAVENRA_TEST(ParticipantListTest)
TAVENRA_TEST(ListImportTest)
#include "tst_participantlist.moc"

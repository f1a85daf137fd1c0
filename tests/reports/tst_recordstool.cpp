// tavenra-records on the command line: list, export, and a clear message with status 2 for
// anything it cannot do as asked.
#include "records/reader.h"
#include "reports/export.h"
#include "support/files.h"
#include "support/recordsdb.h"
#include "support/recordstool.h"
#include "support/registry.h"
#include "support/samplemeeting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tavenra;

namespace {

using Run = test::ToolRun;
using test::recordsTool;

// Every file of a folder with its bytes; the shared-memory index of a database open in WAL
// mode changes under any reader, so only that it is still no export is kept of it.
QMap<QString, QByteArray> filesIn(const QString &dir)
{
    // Two of these maps are equal when both the names and the contents agree, so one comparison
    // finds a file that was added, removed or changed.
    QMap<QString, QByteArray> files;
    // Hidden and system entries are asked for too, as a leftover could be hidden, and a link that
    // leads nowhere is listed as a system entry.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray bytes = test::readFile(QDir(dir).filePath(name));
        // The bytes of a -shm file are replaced by a word. A CSV export starts with the byte order
        // mark, so one written over the index would turn "index" into "an export" and the maps
        // would differ.
        files[name] = name.endsWith(QLatin1String("-shm"))
                          ? QByteArray(bytes.startsWith("\xEF\xBB\xBF") ? "an export" : "index")
                          : bytes;
    }
    return files;
}

// The rows of a CSV export (no quoted fields in what is read here).
QList<QStringList> csvRows(const QString &file)
{
    QList<QStringList> rows;
    const QByteArray bytes = test::readFile(file);
    // The mark is cut off unchecked. Skipping empty parts also drops the blank line between the
    // two tables of a vote report, so the rows after it have lower indexes than the lines of the
    // file.
    for (const QString &line :
         QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(','));
    return rows;
}

}  // namespace

// The tests share one Chinese sample meeting, made once and used for reading, and one output
// folder. The list tests expect exactly one meeting with 17 events, so a test that records more
// has to make its own, as refusesTheConsolesOwnFiles does.
class RecordsToolTest : public QObject {
    Q_OBJECT
private slots:
    // The meeting keeps its database open while the tests run, so the tool reads a records file
    // that is in use.
    void initTestCase() { meeting_ = std::make_unique<test::SampleMeeting>(false); }
    void cleanupTestCase() { meeting_.reset(); }

    void listsTheMeetings()
    {
        const Run run =
            recordsTool({QStringLiteral("--db"), meeting_->recordsFile(), QStringLiteral("list")});
        QCOMPARE(run.status, 0);
        // The whole output is compared, tabs and last line break included. The headings are
        // English because no language was named, while the title stays as it was recorded.
        QCOMPARE(run.out, QStringLiteral("id\tbegan\tended\tevents\ttitle\n"
                                         "1\t2026-03-05 09:00:00\t2026-03-05 09:05:00\t17\t"
                                         "第一次全体会议\n"));
    }

    // The tool writes what the records window writes.
    void exportsAsTheWindowDoes_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("format");
        for (const char *report : {"votes", "attendance", "speaking", "minutes"})
            QTest::newRow(report) << QString::fromLatin1(report) << QStringLiteral("csv");
        QTest::newRow("minutes as pdf") << QStringLiteral("minutes") << QStringLiteral("pdf");
    }
    void exportsAsTheWindowDoes()
    {
        QFETCH(QString, report);
        QFETCH(QString, format);
        // Named after the report and the format, so no row of the table meets a file left by
        // another.
        const QString file = out_.filePath(report + QLatin1Char('.') + format);
        const Run run =
            recordsTool({QStringLiteral("--db"), meeting_->recordsFile(), QStringLiteral("export"),
                         report, QStringLiteral("--meeting"), QStringLiteral("1"),
                         QStringLiteral("--format"), format, QStringLiteral("--out"), file});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString mine = out_.filePath(QStringLiteral("mine.") + format);
        const records::Reader reader(meeting_->rig->records().database(), false);
        // Exported in Chinese, and the tool was given no --language: the contents of an export
        // follow the language of the meeting, though the tool's own messages are then in English.
        QVERIFY(reports::exportReport(reader, 1, *reports::reportNamed(report),
                                      *reports::formatNamed(format), mine, false));
        // Two PDF files of one report can differ in bytes, for instance in the creation date they
        // carry, so for PDF just the start of the file is checked.
        if (format == QLatin1String("csv"))
            QCOMPARE(test::readFile(file), test::readFile(mine));
        else
            QVERIFY(test::readFile(file).startsWith("%PDF-"));
    }

    void refusesWithStatus2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A piece of the message that must be on standard error, behind the name of the tool.
        QTest::addColumn<QString>("message");
        // The test puts --db and the records file in front of the arguments, so this row does have
        // an option and lacks just the command.
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << QStringList{"show"} << "unknown command \"show\"";
        QTest::newRow("unknown report")
            << QStringList{"export", "budget", "--meeting", "1", "--format", "pdf", "--out", "x"}
            << "unknown report \"budget\"";
        QTest::newRow("no meeting given")
            << QStringList{"export", "votes", "--format", "pdf", "--out", "x"}
            << "export needs --meeting";
        QTest::newRow("meeting not a number")
            << QStringList{"export", "votes", "--meeting", "first", "--format", "pdf", "--out", "x"}
            << "--meeting takes a meeting's id";
        QTest::newRow("unknown format")
            << QStringList{"export", "votes", "--meeting", "1", "--format", "xls", "--out", "x"}
            << "--format takes pdf or csv, not \"xls\"";
        QTest::newRow("unknown language")
            << QStringList{"export", "votes", "--meeting", "1",          "--format",
                           "csv",    "--out", "x",         "--language", "fr"}
            << "--language takes zh or en";
        QTest::newRow("unknown option") << QStringList{"list", "--verbose"} << "Unknown option";
        QTest::newRow("missing meeting")
            << QStringList{"export", "votes", "--meeting", "99", "--format", "csv", "--out", "x"}
            << "there is no meeting 99";
    }
    void refusesWithStatus2()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run =
            recordsTool(QStringList{QStringLiteral("--db"), meeting_->recordsFile()} + arguments);
        // Status 2 stands for a request that cannot be met as it was put, and that includes a
        // meeting that is not in the file. Trouble with the files themselves gives 1, as in
        // recordsThatCannotBeRead.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("tavenra-records: ")) &&
                     run.err.contains(message),
                 qPrintable(run.err));
        // The rows give "x" as the output, a path relative to the working folder. A refused export
        // must not leave even an empty file there.
        QVERIFY(!QFile::exists(QStringLiteral("x")));
    }

    void recordsThatCannotBeRead()
    {
        const QString missing = out_.filePath(QStringLiteral("none.db"));
        Run run = recordsTool({QStringLiteral("--db"), missing, QStringLiteral("list")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("does not exist")), qPrintable(run.err));
        // SQLite by default creates a database it is told to open and does not find. Asking for a
        // list must not leave such an empty file behind.
        QVERIFY(!QFile::exists(missing));

        const QString notRecords = out_.filePath(QStringLiteral("notes.db"));
        QFile f(notRecords);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("notes, not records");
        // Closed before the tool runs, so that the text is on disk and not still in the buffer.
        f.close();
        run = recordsTool({QStringLiteral("--db"), notRecords, QStringLiteral("list")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("is not a meeting records file")),
                 qPrintable(run.err));
        // A file that is not a database is refused and keeps its bytes.
        QCOMPARE(test::readFile(notRecords), QByteArray("notes, not records"));
    }

    // No export is written onto a file the console keeps, by whatever name it is reached;
    // the refusal comes before anything is written.
    void refusesTheConsolesOwnFiles_data()
    {
        // The first letter is replaced by the path of its folder, and %1 by the name of the
        // program folder, once the test has made both.
        QTest::addColumn<QString>("out");  // in the program folder P, or the other folder O
        QTest::newRow("the records file") << QStringLiteral("P/records.db");
        // Leaves the other folder by its parent and comes back down into the program folder, which
        // works because both temporary folders have the same parent. Comparing paths as text would
        // not find this one.
        QTest::newRow("the records file, spelled another way")
            << QStringLiteral("O/../%1/./records.db");
        QTest::newRow("a symbolic link to it") << QStringLiteral("O/link.db");
        QTest::newRow("a symbolic link to its folder") << QStringLiteral("O/folder/records.db");
        // A hard link is no pointer to the file but a second name of it, so resolving links does
        // not lead back to records.db. What the two names share is the file itself.
        QTest::newRow("a hard link to it") << QStringLiteral("O/hard.db");
        QTest::newRow("its write-ahead log") << QStringLiteral("P/records.db-wal");
        QTest::newRow("its shared-memory index") << QStringLiteral("P/records.db-shm");
        QTest::newRow("the settings") << QStringLiteral("P/Sys.ini");
        QTest::newRow("the participant database") << QStringLiteral("P/mt.mdb");
        QTest::newRow("the initial password, even before there is one")
            << QStringLiteral("P/initial-password");
        QTest::newRow("the seal's secret key") << QStringLiteral("P/tavenra.key");
        QTest::newRow("the seal's public key") << QStringLiteral("P/tavenra.pub");
        // The path given is harmless in itself. The signature goes beside the export as
        // signed.csv.minisig, and the test makes that name a link to Sys.ini.
        QTest::newRow("an export whose signature would land on one")
            << QStringLiteral("O/signed.csv");
    }
    void refusesTheConsolesOwnFiles()
    {
        QFETCH(QString, out);
        // A meeting of its own, because the test goes on recording at the end.
        test::SampleMeeting meeting(false);
        const QString program = meeting.rig.dir.path();
        // The log has to be there, or the row that names it would not try an existing file.
        QVERIFY(QFileInfo::exists(program + QStringLiteral("/records.db-wal")));
        QTemporaryDir other;
        QVERIFY(QFile::link(meeting.recordsFile(), other.filePath(QStringLiteral("link.db"))));
        QVERIFY(QFile::link(program, other.filePath(QStringLiteral("folder"))));
        QVERIFY(QFile::link(program + QStringLiteral("/Sys.ini"),
                            other.filePath(QStringLiteral("signed.csv.minisig"))));
        // QFile::link() makes symbolic links, so the hard link needs the system's own call. It
        // works only within one file system, which the two temporary folders share.
        QCOMPARE(::link(QFile::encodeName(meeting.recordsFile()).constData(),
                        QFile::encodeName(other.filePath(QStringLiteral("hard.db"))).constData()),
                 0);
        out.replace(QStringLiteral("%1"), QFileInfo(program).fileName());
        // Just the first character is replaced, so "P/Sys.ini" becomes the program folder's path
        // followed by "/Sys.ini". Another letter than P means the other folder.
        out.replace(0, 1, out.startsWith(QLatin1Char('P')) ? program : other.path());
        // Taken after the links were made, so that they belong to the state that must not change.
        const auto before = filesIn(program);
        const auto beforeOther = filesIn(other.path());

        const Run run = recordsTool(
            {QStringLiteral("--db"), meeting.recordsFile(), QStringLiteral("export"),
             QStringLiteral("votes"), QStringLiteral("--meeting"), QStringLiteral("1"),
             QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out"), out});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("tavenra-records: Not exported: ")) &&
                     run.err.contains(QStringLiteral("a file the console keeps")),
                 qPrintable(run.err));
        QCOMPARE(filesIn(program), before);
        // In the other folder the links are read through to their targets. The comparison also
        // finds an export or a signature written beside them.
        QCOMPARE(filesIn(other.path()), beforeOther);
        // The console goes on writing to the file it has.
        meeting.rig->recorder().beginMeeting(QStringLiteral("after"), false, {}, true);
        meeting.rig->records().commit();
        // The records still go to the same file and were not moved to another one after an error.
        QCOMPARE(meeting.rig->records().fileInUse(), meeting.recordsFile());
        QVERIFY(meeting.rig.notifier.errors.isEmpty());
    }

    // Whatever the tool writes is checked: an output that cannot be written is an error.
    void writeErrorsAreErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("list") << QStringList{"list"};
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("list in Chinese") << QStringList{"list", "--language", "zh"};
    }
    void writeErrorsAreErrors()
    {
        QFETCH(QStringList, arguments);
        // The second argument says where standard output goes. On Linux each write to /dev/full
        // fails as if the disk were full.
        const Run run =
            recordsTool(QStringList{QStringLiteral("--db"), meeting_->recordsFile()} + arguments,
                        QStringLiteral("/dev/full"));
        QCOMPARE(run.status, 1);
        // Either language will do here, as one of the rows asks for Chinese.
        QVERIFY2(run.err.startsWith(QStringLiteral("tavenra-records: ")) &&
                     (run.err.contains(QStringLiteral("cannot write to standard output")) ||
                      run.err.contains(QStringLiteral("无法写入标准输出"))),
                 qPrintable(run.err));
    }

    // One language, always: English, or the one --language names, whatever the meeting's.
    void speaksOneLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");  // DB: the records, NOWHERE: no folder
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Ends with --out, so each row that uses it starts with the path to write to.
        const QStringList exportTo = {"--db", "DB",       "export", "votes", "--meeting",
                                      "1",    "--format", "csv",    "--out"};
        QTest::newRow("a Chinese meeting, no language named")
            << exportTo + QStringList{"NOWHERE/v.csv"} << 1
            << QStringLiteral("Cannot write the file");
        QTest::newRow("Chinese named: the file")
            << exportTo + QStringList{"NOWHERE/v.csv", "--language", "zh"} << 1
            << QStringLiteral("无法写入文件");
        // The records file is itself the output. This is refused with 2, while a folder that does
        // not exist gives 1.
        QTest::newRow("Chinese named: the console's own file")
            << exportTo + QStringList{"DB", "--language", "zh"} << 2
            << QStringLiteral("会覆盖软件自己的文件");
        // No --db is given and no complaint about records is expected: a missing or unknown
        // command is noticed before the file matters.
        QTest::newRow("Chinese named: no command")
            << QStringList{"--language", "zh"} << 2 << QStringLiteral("没有给出命令");
        QTest::newRow("Chinese named: unknown command")
            << QStringList{"show", "--language", "zh"} << 2 << QStringLiteral("未知命令“show”");
        // The faulty option stands before --language, and the message is still in Chinese. The
        // language must be known before the first error is reported, wherever it stands among the
        // arguments.
        QTest::newRow("Chinese named: unknown option")
            << QStringList{"--db", "DB", "list", "--verbose", "--language", "zh"} << 2
            << QStringLiteral("未知选项：verbose");
        // The same when the arguments end in the middle of an option.
        QTest::newRow("Chinese named: a value missing")
            << QStringList{"--language", "zh", "export", "votes", "--out"} << 2
            << QStringLiteral("--out 后面缺少值");
        QTest::newRow("Chinese named: unknown format")
            << QStringList{"--db",     "DB",  "export", "votes", "--meeting",  "1",
                           "--format", "xls", "--out",  "x",     "--language", "zh"}
            << 2 << QStringLiteral("--format 只能是 pdf 或 csv，而不是“xls”");
        QTest::newRow("Chinese named: no such meeting")
            << QStringList{"--db",     "DB",  "export", "votes", "--meeting",  "99",
                           "--format", "csv", "--out",  "x",     "--language", "zh"}
            << 2 << QStringLiteral("中没有编号为 99 的会议");
        QTest::newRow("Chinese named: no records file")
            << QStringList{"--db", "NOWHERE/records.db", "list", "--language", "zh"} << 1
            << QStringLiteral("找不到会议记录文件");
        QTest::newRow("English named, a Chinese meeting")
            << exportTo + QStringList{"NOWHERE/v.csv", "--language", "en"} << 1
            << QStringLiteral("Cannot write the file");
    }
    void speaksOneLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        // NOWHERE is replaced inside a longer path too, but DB only as a whole argument, so a path
        // that happens to hold these two letters is not changed.
        for (QString &a : arguments) {
            a.replace(QStringLiteral("NOWHERE"), out_.filePath(QStringLiteral("no/such/folder")));
            if (a == QLatin1String("DB"))
                a = meeting_->recordsFile();
        }
        const Run run = recordsTool(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.startsWith(QStringLiteral("tavenra-records: ")) &&
                     run.err.contains(message),
                 qPrintable(run.err));
    }

    void listsInTheLanguageNamed()
    {
        const Run run =
            recordsTool({QStringLiteral("--db"), meeting_->recordsFile(), QStringLiteral("list"),
                         QStringLiteral("--language"), QStringLiteral("zh")});
        QCOMPARE(run.status, 0);
        // The headings change with the language; the numbers, the times and the title are those of
        // the English list.
        QCOMPARE(run.out, QStringLiteral("编号\t开始\t结束\t事件\t会议\n"
                                         "1\t2026-03-05 09:00:00\t2026-03-05 09:05:00\t17\t"
                                         "第一次全体会议\n"));
    }

    // A file of the first version is read as it is, never upgraded by the tool; what it did
    // not record stays empty.
    void readsAFirstVersionFileAsItIs()
    {
        // A folder of its own, so that the list of files at the end can be exact.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("records.db"));
        QVERIFY(test::writeFirstVersionRecords(file));
        const QByteArray before = test::readFile(file);
        const QString csv = dir.filePath(QStringLiteral("votes.csv"));
        const Run run = recordsTool({QStringLiteral("--db"), file, QStringLiteral("export"),
                                     QStringLiteral("votes"), QStringLiteral("--meeting"),
                                     QStringLiteral("1"), QStringLiteral("--format"),
                                     QStringLiteral("csv"), QStringLiteral("--out"), csv});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QList<QStringList> rows = csvRows(csv);
        // Without this, rows[0] and rows[1] could be read from a list that is too short.
        QVERIFY(rows.size() >= 2);
        QCOMPARE(rows[0].mid(15),
                 (QStringList{"Rules", "Outcome", "Decision", "Not counted", "Why not counted"}));
        QCOMPARE(rows[1].mid(0, 2), (QStringList{"1", "Budget"}));
        // The headings are there but all five fields are empty. A file of today without rules
        // would say "not decided by rules (tallies only)" and 0 not counted; here nothing is
        // known, and the export does not claim otherwise.
        QCOMPARE(rows[1].mid(15), (QStringList{"", "", "", "", ""}));
        QCOMPARE(test::readFile(file), before);
        // Besides the records there are the export and its signature. No log or index of the
        // database is left over from reading it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("records.db"), QStringLiteral("votes.csv"),
                              QStringLiteral("votes.csv.minisig")}));
    }

private:
    // A pointer, so that the meeting is made in initTestCase() and ended in cleanupTestCase(), not
    // with the test object.
    std::unique_ptr<test::SampleMeeting> meeting_;
    // Shared by the tests, which use different names in it. Neither none.db nor the folder
    // no/such/folder may be created here, as tests rely on their absence.
    QTemporaryDir out_;
};

TAVENRA_TEST(RecordsToolTest)
#include "tst_recordstool.moc"

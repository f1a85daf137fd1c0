// tavenra-records on the command line: list, export, and a clear message with status 2 for
// anything it cannot do as asked.
#include "records/reader.h"
#include "reports/export.h"
#include "support/files.h"
#include "support/registry.h"
#include "support/samplemeeting.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run recordsTool(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool chooses the offscreen platform itself: no display is needed.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVENRA_RECORDS_PATH), arguments);
    Run run;
    if (!p.waitForFinished(60000))
        return run;
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

}  // namespace

class RecordsToolTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { meeting_ = std::make_unique<test::SampleMeeting>(false); }
    void cleanupTestCase() { meeting_.reset(); }

    void listsTheMeetings()
    {
        const Run run =
            recordsTool({QStringLiteral("--db"), meeting_->recordsFile(), QStringLiteral("list")});
        QCOMPARE(run.status, 0);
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
        const QString file = out_.filePath(report + QLatin1Char('.') + format);
        const Run run =
            recordsTool({QStringLiteral("--db"), meeting_->recordsFile(), QStringLiteral("export"),
                         report, QStringLiteral("--meeting"), QStringLiteral("1"),
                         QStringLiteral("--format"), format, QStringLiteral("--out"), file});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString mine = out_.filePath(QStringLiteral("mine.") + format);
        const records::Reader reader(meeting_->rig->records().database(), false);
        QVERIFY(reports::exportReport(reader, 1, *reports::reportNamed(report),
                                      *reports::formatNamed(format), mine, false));
        if (format == QLatin1String("csv"))
            QCOMPARE(test::readFile(file), test::readFile(mine));
        else
            QVERIFY(test::readFile(file).startsWith("%PDF-"));
    }

    void refusesWithStatus2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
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
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("tavenra-records: ")) &&
                     run.err.contains(message),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(QStringLiteral("x")));
    }

    void recordsThatCannotBeRead()
    {
        const QString missing = out_.filePath(QStringLiteral("none.db"));
        Run run = recordsTool({QStringLiteral("--db"), missing, QStringLiteral("list")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("does not exist")), qPrintable(run.err));
        QVERIFY(!QFile::exists(missing));

        const QString notRecords = out_.filePath(QStringLiteral("notes.db"));
        QFile f(notRecords);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("notes, not records");
        f.close();
        run = recordsTool({QStringLiteral("--db"), notRecords, QStringLiteral("list")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("is not a meeting records file")),
                 qPrintable(run.err));
        QCOMPARE(test::readFile(notRecords), QByteArray("notes, not records"));
    }

private:
    std::unique_ptr<test::SampleMeeting> meeting_;
    QTemporaryDir out_;
};

TAVENRA_TEST(RecordsToolTest)
#include "tst_recordstool.moc"

// The four exports of a recorded meeting, as a secretary would hand them out: CSV read back
// field by field, PDF read back through pdftotext, its fonts through pdffonts.
#include "base/error.h"
#include "records/reader.h"
#include "reports/export.h"
#include "support/registry.h"
#include "support/samplemeeting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
using reports::Format;
using reports::Report;

namespace {

// The rows of a CSV file (RFC 4180 quoting), after checking its byte order mark.
QList<QStringList> readCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {{QStringLiteral("NO BYTE ORDER MARK")}};
    const QString text = QString::fromUtf8(bytes.mid(3));
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char('\n')) {
            row << field;
            field.clear();
            rows << row;
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QStringLiteral("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfFonts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

struct Exported {
    explicit Exported(bool english) : meeting(english) {}
    QString write(Report report, Format format)
    {
        const QString file = out.filePath(reports::suggestedFileName(
            records::Meeting{1, {}, false, test::VirtualTime::wallClockAtZero(), {}, 0}, report,
            format, meeting.english));
        const records::Reader reader(meeting.rig->records().database(), meeting.english);
        if (!reports::exportReport(reader, 1, report, format, file, meeting.english))
            return QString();
        return file;
    }
    test::SampleMeeting meeting;
    QTemporaryDir out;
};

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void minutesCsv()
    {
        Exported e(false);
        const QList<QStringList> rows = readCsv(e.write(Report::Minutes, Format::Csv));
        const QList<QStringList> expected = {
            {"时间", "事件", "话筒", "姓名", "身份", "说明"},
            {"2026-03-05 09:00:00", "会议开始", "", "", "", "第一次全体会议"},
            {"2026-03-05 09:00:00", "登录", "", "", "", ""},
            {"2026-03-05 09:00:00", "话筒打开", "3", "张三", "代表", ""},
            {"2026-03-05 09:01:05", "话筒关闭", "3", "张三", "代表", "发言 1:05"},
            {"2026-03-05 09:01:10", "话筒打开", "5", "李四", "代表", ""},
            {"2026-03-05 09:01:40", "话筒关闭", "5", "李四", "代表", "发言 0:30"},
            {"2026-03-05 09:02:00", "话筒打开", "3", "张三", "代表", ""},
            {"2026-03-05 09:02:20", "话筒关闭", "3", "张三", "代表", "发言 0:20"},
            {"2026-03-05 09:02:30", "表决开始", "", "", "",
             "《预算》，2秒（同意 / 不同意 / 弃权）"},
            {"2026-03-05 09:02:32", "表决结束", "", "", "",
             "《预算》：同意:2  不同意:1  弃权:0  不投票:1"},
            {"2026-03-05 09:02:33", "下发表决结果", "", "", "",
             "同意:2  不同意:1  弃权:0  不投票:1"},
            {"2026-03-05 09:03:20", "开始签到", "", "", "", ""},
            {"2026-03-05 09:03:50", "签到结束", "", "", "", "读取4个话筒"},
            {"2026-03-05 09:03:50", "已签到", "3", "张三", "代表", ""},
            {"2026-03-05 09:03:50", "已签到", "5", "李四", "代表", ""},
            {"2026-03-05 09:03:50", "已签到", "7", "王五", "主席", ""},
            {"2026-03-05 09:05:00", "会议结束", "", "", "", ""},
        };
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], expected[i]);
    }

    void votesCsvInEnglish()
    {
        Exported e(true);
        const QList<QStringList> rows = readCsv(e.write(Report::Votes, Format::Csv));
        const QList<QStringList> expected = {
            {"Vote", "Title", "Started", "Ended", "Voting time (s)", "Option 1", "Option 2",
             "Option 3", "Votes 1", "Votes 2", "Votes 3", "Not", "Named", "Announced", "Saved"},
            {"1", "Budget", "2026-03-05 09:02:30", "2026-03-05 09:02:32", "2", "Yes", "No",
             "Abstain", "2", "1", "0", "1", "yes", "2026-03-05 09:02:33", ""},
            {},
            {"Vote", "Unit", "Name", "Identity", "Key", "Answer", "Time"},
            {"1", "3", "Zhang San", "Delegate", "1", "Yes", "2026-03-05 09:02:32"},
            {"1", "5", "Li Si, Jr.", "Delegate", "2", "No", "2026-03-05 09:02:32"},
            {"1", "7", "Wang Wu", "Chairman", "1", "Yes", "2026-03-05 09:02:32"},
        };
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], i == 2 ? QStringList{QString()} : expected[i]);
    }

    void attendanceAndSpeakingCsv()
    {
        Exported e(false);
        QCOMPARE(
            readCsv(e.write(Report::Attendance, Format::Csv)),
            (QList<QStringList>{
                {"签到", "签到结束", "话筒", "姓名", "身份", "状态", "签到时间"},
                {"1", "2026-03-05 09:03:50", "3", "张三", "代表", "已签到", "2026-03-05 09:03:50"},
                {"1", "2026-03-05 09:03:50", "5", "李四", "代表", "已签到", "2026-03-05 09:03:50"},
                {"1", "2026-03-05 09:03:50", "7", "王五", "主席", "已签到", "2026-03-05 09:03:50"},
                {"1", "2026-03-05 09:03:50", "9", "", "", "未签到", ""},
            }));
        QCOMPARE(readCsv(e.write(Report::Speaking, Format::Csv)),
                 (QList<QStringList>{
                     {"话筒", "姓名", "身份", "发言次数", "总时长（秒）", "总时长"},
                     {"3", "张三", "代表", "2", "85", "1:25"},
                     {"5", "李四", "代表", "1", "30", "0:30"},
                 }));
    }

    // Each report as PDF, in each language: the words a reader sees, in a face embedded in
    // the file.
    void pdf_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("minutes, Chinese")
            << false << int(Report::Minutes)
            << QStringList{"会议纪要",
                           "会议 第一次全体会议",
                           "开始 2026-03-05 09:00:00",
                           "结束 2026-03-05 09:05:00",
                           "时长 5:00",
                           "09:01:05 话筒关闭 3 张三 代表 发言 1:05",
                           "09:02:32 表决结束 《预算》：同意:2 不同意:1 弃权:0 不投票:1",
                           "09:03:50 已签到 7 王五 主席",
                           "第 1 / 1 页"};
        QTest::newRow("vote report, Chinese")
            << false << int(Report::Votes)
            << QStringList{"表决报告",          "表决 1：预算",
                           "表决方式 记名表决", "下发结果 2026-03-05 09:02:33",
                           "同意 1 2 50.0%",    "不投票 — 1 25.0%",
                           "表决结果统计",      "同意 2 票（50.0%）",
                           "各单元表决",        "5 李四 代表 不同意 09:02:32"};
        QTest::newRow("minutes, English")
            << true << int(Report::Minutes)
            << QStringList{"Minutes", "Recorded 17 events: 3 speeches, 1 vote, 1 sign-in",
                           "09:03:50 Signed in 7 Wang Wu Chairman"};
        QTest::newRow("attendance, English")
            << true << int(Report::Attendance)
            << QStringList{
                   "Attendance",      "Meeting Plenary session",        "Units 4",    "Signed in 3",
                   "Not signed in 1", "5 Li Si, Jr. Delegate 09:03:50", "Page 1 of 1"};
        QTest::newRow("speaking time, English")
            << true << int(Report::Speaking)
            << QStringList{"Speaking time", "3 Zhang San Delegate 2 1:25",
                           "5 Li Si, Jr. Delegate 1 0:30", "Total 3 1:55"};
    }
    void pdf()
    {
        QFETCH(bool, english);
        QFETCH(int, report);
        QFETCH(QStringList, lines);
        Exported e(english);
        const QString file = e.write(Report(report), Format::Pdf);
        QVERIFY(QFileInfo(file).size() > 0);
        // pdftotext puts blanks where the glyphs' spacing suggests them, not where the text
        // had them: the words are compared without.
        const QString text = withoutBlanks(pdfText(file));
        for (const QString &line : lines)
            QVERIFY2(text.contains(withoutBlanks(line)),
                     qPrintable(line + QStringLiteral("\n--- in: ") + text.left(1500)));
        // One face, embedded, with the table that maps its glyphs back to text.
        const QStringList fonts = pdfFonts(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(fonts.size(), 3);
        const QStringList face = fonts[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(face.value(0), QStringLiteral("WenQuanYiMicroHei"));
        QCOMPARE(face.value(face.size() - 5), QStringLiteral("yes"));  // embedded
        QCOMPARE(face.value(face.size() - 3), QStringLiteral("yes"));  // to Unicode
    }

    void cancelledExportWritesNothing()
    {
        Exported e(false);
        const QString file = e.out.filePath(QStringLiteral("minutes.pdf"));
        {
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier file");
        }
        const records::Reader reader(e.meeting.rig->records().database(), false);
        int calls = 0;
        QVERIFY(!reports::exportReport(reader, 1, Report::Minutes, Format::Pdf, file, false,
                                       [&](qint64 done, qint64 total) {
                                           ++calls;
                                           return done < total / 2;
                                       }));
        QVERIFY(calls >= 2);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an earlier file"));
        QCOMPARE(QDir(e.out.path()).entryList(QDir::Files), QStringList{"minutes.pdf"});
    }

    void missingMeetingOrFolder()
    {
        Exported e(false);
        const records::Reader reader(e.meeting.rig->records().database(), false);
        try {
            reports::exportReport(reader, 7, Report::Votes, Format::Csv,
                                  e.out.filePath(QStringLiteral("v.csv")), false);
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.message(), QStringLiteral("会议记录中没有编号为 7 的会议。"));
        }
        const QString nowhere = e.out.filePath(QStringLiteral("no/such/folder/v.csv"));
        try {
            reports::exportReport(reader, 1, Report::Votes, Format::Csv, nowhere, true);
            QFAIL("no error");
        } catch (const Error &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot write the file ") +
                                                QDir::toNativeSeparators(nowhere)),
                     qPrintable(error.message()));
        }
    }
};

TAVENRA_TEST(ExportTest)
#include "tst_exports.moc"

// The four exports of a recorded meeting, as a secretary would hand them out: CSV read back
// field by field, PDF read back through pdftotext, its fonts through pdffonts.
#include "base/error.h"
#include "base/votecolours.h"
#include "records/reader.h"
#include "records/recorder.h"
#include "reports/export.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"
#include "support/samplemeeting.h"
#include "voting/voterules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
using reports::Format;
using reports::Report;

namespace {

// The rows of a CSV file (RFC 4180 quoting), after checking its byte order mark.
QList<QStringList> readCsv(const QString &path)
{
    // A file that cannot be opened gives no rows at all, so a missing export shows up in the
    // callers as a wrong row count or an empty row.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // A file without the mark comes back as one row with one telling cell, so the comparison that
    // fails in the caller prints the reason.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {{QStringLiteral("NO BYTE ORDER MARK")}};
    // The mark is three bytes long; it is cut off here so that the first header cell compares as
    // plain text.
    const QString text = QString::fromUtf8(bytes.mid(3));
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // Set between an opening and a closing quote. While it holds, commas and line ends belong to
    // the field instead of ending it.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tried before the closing one, or its first half would
            // end the field. The input "a""b" reads as a"b: the pair adds one quote and the index
            // skips its second half.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                // The closing quote adds nothing and ends nothing: the field is stored by the
                // comma or the line end that follows.
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            // Stored even when empty, so two commas in a row give an empty cell and the later
            // columns keep their positions.
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char('\n')) {
            // A row ends at CR LF and nowhere else; a lone LF would go into the field. An empty
            // line therefore gives a row holding one empty field, not an empty row.
            row << field;
            field.clear();
            rows << row;
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last row without CR LF is not returned, so a file whose final line end is missing fails on
    // its row count.
    return rows;
}

// The columns a reader written for an earlier console reads: later columns come after them.
QList<QStringList> firstColumns(QList<QStringList> rows, int n)
{
    // The list was passed by value, so the caller's rows stay whole. A row shorter than n is kept
    // as it is.
    for (QStringList &row : rows)
        row = row.mid(0, n);
    return rows;
}

// layout: as the page sets the words out; else in the order they were drawn, so a table cell
// or a field that wraps reads as one text.
QString pdfText(const QString &path, bool layout = true)
{
    QProcess p;
    // The final "-" sends the text to standard output, so no file appears beside the export.
    p.start(
        QStringLiteral("pdftotext"),
        {layout ? QStringLiteral("-layout") : QStringLiteral("-raw"), path, QStringLiteral("-")});
    // False after 30 seconds, and also when the program could not be started. The message takes
    // the place of the page's text and so appears in the output of the check that fails.
    if (!p.waitForFinished(30000))
        return QStringLiteral("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the table as pdffonts prints it: two heading lines, then one line for each font. A
// failed run leaves too few lines, which the line count in pdf() catches.
QString pdfFonts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Both sides of a comparison must go through this. Cells then run together: "9", "1" and "0:10"
// become "910:10".
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// A word pdftotext found on a page, and where.
struct Word {
    QString text;
    // In points, measured from the top left corner of the page. The page number is not kept, so
    // boxes can be compared with each other as long as the report fits on one page.
    QRectF box;
};
// Reads the XHTML that pdftotext writes with -bbox, one word element per word. A run that does not
// finish gives an empty list, so a caller that loops over the words has to check their number as
// well.
QList<Word> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Groups 1 to 4 are the edges in the order left, top, right, bottom, and group 5 is the text.
    // Entities such as &amp; stay as they are written.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>"));
    QList<Word> words;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        words.push_back(
            {w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                   QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
    return words;
}

// The sample meeting together with a folder of its own for the exports, so that a test can record
// more on the same rig and then export any meeting by its id.
struct Exported {
    // The rules are lines in the style of an ini section, such as "Decide=1\r\nQuorum=1\r\n".
    // Without them the vote is tallied but not decided.
    explicit Exported(bool english, const QByteArray &rules = {}) : meeting(english, rules) {}
    // Gives the path of the written file, or a null string when the export reports that it was not
    // completed. An Error is not caught here and fails the test. Id 1 is the sample meeting; a
    // meeting recorded after it is 2.
    QString write(Report report, Format format, qint64 id = 1)
    {
        // The name is built from a Meeting filled in by hand with the id and the start of virtual
        // time; the records are not read for it.
        const QString file = out.filePath(reports::suggestedFileName(
            records::Meeting{id, {}, false, test::VirtualTime::wallClockAtZero(), {}, 0}, report,
            format, meeting.english));
        // A new reader for each export, on the rig's own database, so that meetings recorded since
        // the last call are found too.
        const records::Reader reader(meeting.rig->records().database(), meeting.english);
        if (!reports::exportReport(reader, id, report, format, file, meeting.english))
            return QString();
        return file;
    }
    test::SampleMeeting meeting;
    // Removed with the object, and every file in it with it: a path returned by write() is good
    // for as long as its Exported lives.
    QTemporaryDir out;
};

}  // namespace

// A test that needs a meeting records its own, so the tests can run alone and in any order. Report
// and Format travel through the data tables as int and are cast back in the test.
class ExportTest : public QObject {
    Q_OBJECT
private slots:
    // Compares the whole file. The times can be written out because the rig runs on virtual time:
    // unit 3 speaks from 09:00:00 to 09:01:05, which is 65 seconds and reads 1:05.
    void minutesCsv()
    {
        Exported e(false);
        const QList<QStringList> rows = readCsv(e.write(Report::Minutes, Format::Csv));
        // A heading and 17 events, the same 17 that the English minutes count in pdf_data(). The
        // vote's figures add up to the four units, 2 + 1 + 0 + 1, and the sign-in reads four
        // microphones but lists the three that answered.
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
        // Compared first, so that the index stays in range for both lists below; going row by row
        // then names the first row that differs.
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], expected[i]);
    }

    // The file holds two tables with an empty line between them: one row per vote, then one row
    // per answer. Unit 9 gave no answer, so it has no row in the second and is counted under "Not"
    // in the first. The comma in "Li Si, Jr." makes the quoting matter.
    void votesCsvInEnglish()
    {
        Exported e(true);
        const QList<QStringList> rows = readCsv(e.write(Report::Votes, Format::Csv));
        const QList<QStringList> expected = {
            {"Vote",     "Title",    "Started",  "Ended",       "Voting time (s)",
             "Option 1", "Option 2", "Option 3", "Votes 1",     "Votes 2",
             "Votes 3",  "Not",      "Named",    "Announced",   "Saved",
             "Rules",    "Outcome",  "Decision", "Not counted", "Why not counted"},
            {"1",
             "Budget",
             "2026-03-05 09:02:30",
             "2026-03-05 09:02:32",
             "2",
             "Yes",
             "No",
             "Abstain",
             "2",
             "1",
             "0",
             "1",
             "yes",
             "2026-03-05 09:02:33",
             "",
             "not decided by rules (tallies only)",
             "",
             "",
             "0",
             ""},
            {},
            {"Vote", "Unit", "Name", "Identity", "Key", "Answer", "Time"},
            {"1", "3", "Zhang San", "Delegate", "1", "Yes", "2026-03-05 09:02:32"},
            {"1", "5", "Li Si, Jr.", "Delegate", "2", "No", "2026-03-05 09:02:32"},
            {"1", "7", "Wang Wu", "Chairman", "1", "Yes", "2026-03-05 09:02:32"},
        };
        QCOMPARE(rows.size(), expected.size());
        // The empty line is the third row. readCsv() returns it as one empty field, while the
        // expected table has an empty list there, so the value is put in its place here.
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], i == 2 ? QStringList{QString()} : expected[i]);
    }

    // Unit 9 did not sign in and has no name, yet it is listed, with empty cells. Unit 3 spoke
    // twice, 65 and 20 seconds, so its row reads 2 speeches, 85 seconds and 1:25.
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
        // Cut to the first six columns; those after them are checked in
        // speakingTimeByOrganization().
        QCOMPARE(firstColumns(readCsv(e.write(Report::Speaking, Format::Csv)), 6),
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
        // The lines are pieces that must occur somewhere on the page, not the whole page. Each has
        // to lie on one line of the layout, since the text is read in that order.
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
        // Shares are of all four units, not of the answers: 2 of 4 is 50.0% and the one unit that
        // did not vote is 25.0%.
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
        // The total line adds the speeches and their times: 2 + 1 = 3, and 85 + 30 = 115 seconds,
        // which is 1:55.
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
        // Also fails when write() returned a null string, as a file without a name has size 0.
        QVERIFY(QFileInfo(file).size() > 0);
        // pdftotext puts blanks where the glyphs' spacing suggests them, not where the text
        // had them: the words are compared without.
        const QString text = withoutBlanks(pdfText(file));
        for (const QString &line : lines)
            QVERIFY2(text.contains(withoutBlanks(line)),
                     qPrintable(line + QStringLiteral("\n--- in: ") + text.left(1500)));
        // One face, embedded, with the table that maps its glyphs back to text.
        const QStringList fonts = pdfFonts(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Two heading lines and one font. A second face, for instance one substituted for a
        // missing glyph, would add a line.
        QCOMPARE(fonts.size(), 3);
        const QStringList face = fonts[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The name must match in full, so a subset tag such as "ABCDEF+" in front of it would fail
        // here.
        QCOMPARE(face.value(0), QStringLiteral("WenQuanYiMicroHei"));
        // Counted from the end, because the font's type may itself contain blanks ("CID
        // TrueType"). The last columns are embedded, subset, Unicode and the object ID, which is
        // two numbers; that puts embedded fifth from the end and Unicode third.
        QCOMPARE(face.value(face.size() - 5), QStringLiteral("yes"));  // embedded
        QCOMPARE(face.value(face.size() - 3), QStringLiteral("yes"));  // to Unicode
    }

    // The rules a vote ran under and the decision the room saw are in every export of it.
    void decisionInEveryExport_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("format");
        // Two languages, two reports and two formats give eight rows, each with a name of its own.
        for (const bool english : {false, true}) {
            const char *language = english ? "English" : "Chinese";
            QTest::addRow("vote report, CSV, %s", language)
                << english << int(Report::Votes) << int(Format::Csv);
            QTest::addRow("vote report, PDF, %s", language)
                << english << int(Report::Votes) << int(Format::Pdf);
            QTest::addRow("minutes, CSV, %s", language)
                << english << int(Report::Minutes) << int(Format::Csv);
            QTest::addRow("minutes, PDF, %s", language)
                << english << int(Report::Minutes) << int(Format::Pdf);
        }
    }
    void decisionInEveryExport()
    {
        QFETCH(bool, english);
        QFETCH(int, report);
        QFETCH(int, format);
        // A quorum of 3 units and a majority of the votes cast. The sample vote just meets the
        // first with three replies and passes the second with 2 of 3 votes in favour, so it is
        // adopted.
        Exported e(english, "Decide=1\r\nQuorum=1\r\nQuorumUnits=3\r\nMajority=1\r\n");
        // The line as the voting page showed it: the sample meeting's sign-in came after the
        // vote, so at its decision the units present were those that replied.
        const voting::VoteProcedure &vote = e.meeting.rig->vote();
        // A copy, so that taking out the later sign-in leaves the rig's own vote untouched.
        voting::VoteFigures figures = vote.figures();
        figures.signInRan = false;
        figures.signedIn = 0;
        // Built by the voting code from the vote's own labels instead of being written out, so the
        // exports are held to the same wording. The check of its beginning makes sure that it is
        // the expected decision and not an empty text.
        const QString line = voting::decisionText(
            voting::evaluate(vote.rulesInForce(), figures), vote.rulesInForce(), figures,
            vote.tally().VoteLabel1, vote.tally().VoteLabel2, e.meeting.rig->language());
        QVERIFY(line.startsWith(english ? QStringLiteral("Adopted: ") : QStringLiteral("通过：")));
        // Written out in full here, unlike the decision, so a change to the wording of the rules
        // must be made in this test too.
        const QString rules = english ? QStringLiteral("quorum 3 units; absolute majority of "
                                                       "votes cast")
                                      : QStringLiteral("法定人数 3 个单元；过半数（以投票数计）");
        const QString file = e.write(Report(report), Format(format));

        if (Format(format) == Format::Csv) {
            const QList<QStringList> rows = readCsv(file);
            if (Report(report) == Report::Votes) {
                // Row 1 is the first vote. Columns 15 to 19 are the rules, the outcome, the
                // decision, the number of answers not counted and the reason, which is empty when
                // that number is 0.
                QCOMPARE(rows.at(1).mid(15),
                         (QStringList{rules, english ? "Adopted" : "通过", line, "0", ""}));
            } else {
                // The detail (column 5) of the first event of that kind (column 1). Without such
                // an event it gives a null string, on which the endsWith() checks fail. The sample
                // meeting has one vote, so the first event is the right one.
                const auto detailOf = [&](const char *kind) {
                    for (const QStringList &row : rows) {
                        if (row.value(1) == QString::fromUtf8(kind))
                            return row.value(5);
                    }
                    return QString();
                };
                // The rules have to stand last in the detail, after a separator in the meeting's
                // language: the Chinese one uses full-width punctuation.
                QVERIFY2(detailOf(english ? "Vote started" : "表决开始")
                             .endsWith((english ? QStringLiteral("; rules: ")
                                                : QStringLiteral("；规则：")) +
                                       rules),
                         qPrintable(detailOf(english ? "Vote started" : "表决开始")));
                QVERIFY2(
                    detailOf(english ? "Vote ended" : "表决结束")
                        .endsWith((english ? QStringLiteral("; ") : QStringLiteral("；")) + line),
                    qPrintable(detailOf(english ? "Vote ended" : "表决结束")));
            }
            return;
        }
        // Read in drawing order: the decision and the rules are long enough to wrap, and the page
        // layout would mix their lines with those of the cells next to them.
        const QString text = withoutBlanks(pdfText(file, false));
        QVERIFY2(text.contains(withoutBlanks(line)), qPrintable(text.left(3000)));
        QVERIFY2(text.contains(withoutBlanks(rules)), qPrintable(text.left(3000)));
        // The outcome and the answers not counted are fields of the vote report; the minutes carry
        // the decision and the rules inside their events.
        if (Report(report) == Report::Votes) {
            QVERIFY2(text.contains(withoutBlanks(english ? QStringLiteral("Outcome Adopted")
                                                         : QStringLiteral("结果 通过"))),
                     qPrintable(text.left(3000)));
            // In the PDF the number 0 is written as a word, where the CSV has "0" and an empty
            // reason.
            QVERIFY2(text.contains(withoutBlanks(english ? QStringLiteral("Not counted none")
                                                         : QStringLiteral("未计入 无"))),
                     qPrintable(text.left(3000)));
        }
    }

    // Answers the rules left out are counted in the records, with the reason.
    void answersNotCountedAndWhy()
    {
        // Only signed-in units count, and the sign-in comes after the vote: every answer is
        // left out.
        Exported e(false, "Decide=1\r\nSignedInOnly=1\r\n");
        const QList<QStringList> rows = readCsv(e.write(Report::Votes, Format::Csv));
        // Columns 8 to 11, the three counts and those who did not vote. With every answer left
        // out, all four units end up in the last one.
        QCOMPARE(rows.at(1).mid(8, 4), (QStringList{"0", "0", "0", "4"}));
        QCOMPARE(rows.at(1).value(16), QStringLiteral("未通过"));
        // Three and not four: unit 9 never answered, so there was no answer of it to leave out.
        QCOMPARE(rows.at(1).mid(18), (QStringList{"3", "未签到"}));
        // In drawing order again, so that a field that wraps still reads as one text.
        const QString text = withoutBlanks(pdfText(e.write(Report::Votes, Format::Pdf), false));
        QVERIFY2(text.contains(withoutBlanks(QStringLiteral("未计入 3 个回答（未签到）"))),
                 qPrintable(text.left(3000)));
        QVERIFY2(text.contains(withoutBlanks(QStringLiteral("只计已签到单元"))),
                 qPrintable(text.left(3000)));
        // A named ballot whose every answer was left out does not read as one nobody answered.
        QVERIFY2(text.contains(withoutBlanks(QStringLiteral("没有计入的回答"))),
                 qPrintable(text.left(3000)));
    }

    // A speaker without a name reads the same in the PDF as in the CSV: the unit, no name.
    void speakingTimeReadsTheSameInBothFormats_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void speakingTimeReadsTheSameInBothFormats()
    {
        QFETCH(bool, english);
        Exported e(english);
        records::Recorder &recorder = e.meeting.rig->recorder();
        // Recorded directly through the recorder after the sample meeting, so this meeting gets
        // the id 2 that is passed to write() below.
        recorder.beginMeeting(QStringLiteral("second"), english, {}, true);
        recorder.micReport(9, true);
        // In milliseconds: 10000 becomes the 10 seconds and the 0:10 expected in the export.
        e.meeting.rig.time.advance(10000);
        recorder.micReport(9, false);
        recorder.endMeeting();
        // value() gives an empty row if the speaker is missing, so the comparison fails cleanly
        // instead of reading past the end.
        QCOMPARE(readCsv(e.write(Report::Speaking, Format::Csv, 2)).value(1).mid(0, 6),
                 (QStringList{"9", "", "", "1", "10", "0:10"}));
        const QString text = pdfText(e.write(Report::Speaking, Format::Pdf, 2));
        // Searched with its blanks kept, because the English wording looked for has one.
        QVERIFY2(!text.contains(english ? QStringLiteral("Unit 9") : QStringLiteral("9号")),
                 qPrintable(text));
        // Unit 9, 1 speech and 0:10 with the blanks taken out. Anything printed for the name or
        // the identity would stand between the 9 and the 1 and break the match.
        QVERIFY2(withoutBlanks(text).contains(QStringLiteral("910:10")), qPrintable(text));
    }

    // An option's text as long as a motion: the legend wraps it and no word of the chart
    // touches another or leaves the page's text width.
    void legendNeverOverlaps_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("option");
        QTest::newRow("Chinese")
            << false
            << QStringLiteral("同意关于调整二〇二六年度区域交通基础设施建设专项预算并提交常务委员会"
                              "审议的议案");
        QTest::newRow("English")
            << true
            << QStringLiteral("Approve the amended budget of the regional transport authority "
                              "for the coming year");
        // Ninety letters without a blank: there is no word boundary to wrap at, so the text has to
        // be broken inside the word.
        QTest::newRow("one word") << true << QStringLiteral("Yes").repeated(30);
    }
    void legendNeverOverlaps()
    {
        QFETCH(bool, english);
        QFETCH(QString, option);
        Exported e(english);
        records::Recorder &recorder = e.meeting.rig->recorder();
        recorder.beginMeeting(QStringLiteral("second"), english, {}, true);
        // All three options get the long text, so that each legend entry wraps with another
        // wrapped entry next to it.
        recorder.voteStarted(QStringLiteral("Motion"), option, option, option, 30, false);
        TallyState tally;
        // Counts of four, three and two digits, 1900 in all, so the figures beside the texts
        // differ in width.
        tally.VoteCount1 = 1234;
        tally.VoteCount2 = 567;
        tally.VoteCount3 = 89;
        tally.VoteNone = 10;
        recorder.voteEnded(tally);
        recorder.endMeeting();
        const QList<Word> words = pdfWords(e.write(Report::Votes, Format::Pdf, 2));
        // Without this an empty list, as from a failed pdftotext, would pass both loops below
        // unchecked.
        QVERIFY(words.size() > 20);
        // A4 is 595 points wide, the text 18 mm (51 points) in from either edge.
        for (const Word &w : words)
            QVERIFY2(w.box.left() >= 50 && w.box.right() <= 545,
                     qPrintable(QStringLiteral("%1 at %2..%3")
                                    .arg(w.text)
                                    .arg(w.box.left())
                                    .arg(w.box.right())));
        // Each pair is looked at once, as j starts after i.
        for (qsizetype i = 0; i < words.size(); ++i) {
            for (qsizetype j = i + 1; j < words.size(); ++j) {
                // The intersection of boxes that lie apart is empty, with width and height 0. Half
                // a point is allowed in either direction, so boxes that merely touch through
                // rounding pass; an overlap counts when it is that large both ways.
                const QRectF both = words[i].box.intersected(words[j].box);
                QVERIFY2(both.width() < 0.5 || both.height() < 0.5,
                         qPrintable(words[i].text + QStringLiteral(" over ") + words[j].text));
            }
        }
        QVERIFY(words.size() > 0);
    }

    // One option with every vote is the whole disc, in its colour: no edge runs from the
    // centre to twelve o'clock where the empty slices would be.
    void aWholePieHasNoEdge_data()
    {
        // The number is also the index into VoteColours, which gives the colour to look for in the
        // picture.
        QTest::addColumn<int>("option");  // 0..2 the options, 3 not voted
        QTest::newRow("the first option") << 0;
        // Here the empty slices come before the full one, while in the row above they come after
        // it.
        QTest::newRow("the third option") << 2;
        QTest::newRow("nobody voted") << 3;
    }
    void aWholePieHasNoEdge()
    {
        QFETCH(int, option);
        Exported e(false);
        records::Recorder &recorder = e.meeting.rig->recorder();
        recorder.beginMeeting(QStringLiteral("second"), false, {}, true);
        recorder.voteStarted(QStringLiteral("Motion"), QStringLiteral("同意"),
                             QStringLiteral("不同意"), QStringLiteral("弃权"), 30, false);
        // One count is set to 7 and the others stay as a new TallyState has them. The choice below
        // knows the three values of the data table; every value other than 0 and 2 goes to those
        // who did not vote.
        TallyState tally;
        (option == 0 ? tally.VoteCount1 : option == 2 ? tally.VoteCount3 : tally.VoteNone) = 7;
        recorder.voteEnded(tally);
        recorder.endMeeting();
        const QString pdf = e.write(Report::Votes, Format::Pdf, 2);
        QProcess render;
        // With -singlefile the first page alone is drawn and its file is named without a page
        // number, so the name "page" gives exactly page.png. At 150 dots per inch an A4 page is
        // about 1240 pixels wide.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                      QStringLiteral("-singlefile"), pdf, e.out.filePath(QStringLiteral("page"))});
        // The exit code is checked as well, since a program that stops with an error has finished
        // too.
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page(e.out.filePath(QStringLiteral("page.png")));
        QVERIFY(!page.isNull());

        // The disc: the slice's colour in the left part of the page (the legend's boxes lie
        // further right).
        const QColor colour = QColor(QRgb(VoteColours[option]));
        // The differences of the three channels are added up and must stay below 30. That forgives
        // small shifts from drawing but not the blend with a line of another colour.
        const auto near = [&](QRgb pixel) {
            const QColor c(pixel);
            return qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                       qAbs(c.blue() - colour.blue()) <
                   30;
        };
        // Starts as a null rectangle and grows by each pixel of the colour, ending as the box
        // around all of them.
        QRect disc;
        for (int y = 0; y < page.height(); ++y) {
            // Multiplied before dividing, as these are whole numbers: 43 / 100 on its own would be
            // 0 and the loop would never run.
            for (int x = 0; x < page.width() * 43 / 100; ++x) {
                if (near(page.pixel(x, y)))
                    disc |= QRect(x, y, 1, 1);
            }
        }
        // The box must be as wide as it is high, to within 2 pixels, as a full circle's is. The
        // least width, 200 pixels at 150 dots per inch, is 96 points and rules out a stray patch
        // of the colour.
        QVERIFY2(disc.width() > 200 && qAbs(disc.width() - disc.height()) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(disc.width()).arg(disc.height())));
        const int x = disc.center().x();
        const int radius = disc.width() / 2;
        // Walks from nine tenths of the radius above the centre down to just above it, along the
        // line where slices begin. With a radius of 150 it starts 135 pixels up, which keeps it
        // clear of the softened rim.
        for (int y = disc.center().y() - radius * 9 / 10; y < disc.center().y(); ++y) {
            // Five pixels across, as the centre is rounded to a whole pixel and a thin edge could
            // lie slightly to one side.
            for (int dx = -2; dx <= 2; ++dx)
                QVERIFY2(near(page.pixel(x + dx, y)),
                         qPrintable(QStringLiteral("%1 at %2,%3")
                                        .arg(QColor(page.pixel(x + dx, y)).name())
                                        .arg(x + dx)
                                        .arg(y)));
        }
    }

    // The suffix of a typed name and the format agree.
    void exportTarget_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        // A known suffix wins over the format chosen.
        QTest::newRow(".csv with PDF chosen")
            << "minutes.csv" << int(Format::Pdf) << "minutes.csv" << int(Format::Csv);
        // The suffix is recognized in capitals too, and the name keeps its spelling.
        QTest::newRow(".PDF with CSV chosen")
            << "/a/MINUTES.PDF" << int(Format::Csv) << "/a/MINUTES.PDF" << int(Format::Pdf);
        QTest::newRow("no suffix")
            << "minutes" << int(Format::Pdf) << "minutes.pdf" << int(Format::Pdf);
        // An unknown suffix counts as part of the name, and the one of the chosen format is added
        // after it.
        QTest::newRow("another suffix")
            << "minutes.txt" << int(Format::Csv) << "minutes.txt.csv" << int(Format::Csv);
        // The dot already typed is used, so the name does not end in "..csv".
        QTest::newRow("a final dot")
            << "minutes." << int(Format::Csv) << "minutes.csv" << int(Format::Csv);
        // The suffix is looked for in the file name alone; a dot in a folder's name has no say.
        QTest::newRow("a dot in the folder")
            << "/r.csv/minutes" << int(Format::Pdf) << "/r.csv/minutes.pdf" << int(Format::Pdf);
    }
    void exportTarget()
    {
        QFETCH(QString, typed);
        QFETCH(int, chosen);
        QFETCH(QString, file);
        QFETCH(int, format);
        const reports::ExportTarget target = reports::exportTarget(typed, Format(chosen));
        QCOMPARE(target.file, file);
        QCOMPARE(int(target.format), format);
    }

    // An export that fails half-way (the records cannot be read) leaves the earlier file of
    // that name as it was, and nothing beside it.
    void failedExportLeavesTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString records = dir.filePath(QStringLiteral("records.db"));
        QVERIFY(test::writeFirstVersionRecords(records));
        const QString file = dir.filePath(QStringLiteral("votes.pdf"));
        test::writeFile(file, "an earlier file");
        {
            // A connection with its own name, so the application's connections are not touched.
            // The braces end the life of db and the reader before removeDatabase() below, which Qt
            // requires: no copy of the connection may still be in use then.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("failing-export"));
            db.setDatabaseName(records);
            QVERIFY(db.open());
            // The meeting is there; its votes cannot be read.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("drop table vote_answers")));
            const records::Reader reader(db, true);
            // The meeting itself is found, so the error arises while the report is being put
            // together, not at the check of the id.
            QVERIFY_THROWS_EXCEPTION(
                Error, reports::exportReport(reader, 1, Report::Votes, Format::Pdf, file, true));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("failing-export"));
        QCOMPARE(test::readFile(file), QByteArray("an earlier file"));
        // Exactly these two names: a partly written file left under another name would add a
        // third.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("records.db"), QStringLiteral("votes.pdf")}));
    }

    void cancelledExportWritesNothing()
    {
        Exported e(false);
        const QString file = e.out.filePath(QStringLiteral("minutes.pdf"));
        {
            // The braces close the file, and so write out its contents, before the export begins.
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier file");
        }
        const records::Reader reader(e.meeting.rig->records().database(), false);
        int calls = 0;
        // Cancelling is not an error: the export returns false and throws nothing.
        QVERIFY(!reports::exportReport(reader, 1, Report::Minutes, Format::Pdf, file, false,
                                       [&](qint64 done, qint64 total) {
                                           ++calls;
                                           // Goes on until half the work is done, then cancels:
                                           // with a total of 10 it continues at 4 and stops at 5.
                                           return done < total / 2;
                                       }));
        // At least two reports of progress, so the export was stopped on its way and not at its
        // very first step.
        QVERIFY(calls >= 2);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an earlier file"));
        // The one file in the folder is the earlier one, so the cancelled export left nothing of
        // its own behind.
        QCOMPARE(QDir(e.out.path()).entryList(QDir::Files), QStringList{"minutes.pdf"});
    }

    void missingMeetingOrFolder()
    {
        Exported e(false);
        const records::Reader reader(e.meeting.rig->records().database(), false);
        // Caught by hand and not with the exception macro, because the message is checked too.
        // QFAIL covers the case that nothing is thrown.
        try {
            reports::exportReport(reader, 7, Report::Votes, Format::Csv,
                                  e.out.filePath(QStringLiteral("v.csv")), false);
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.message(), QStringLiteral("会议记录中没有编号为 7 的会议。"));
        }
        const QString nowhere = e.out.filePath(QStringLiteral("no/such/folder/v.csv"));
        try {
            // The reader was made for Chinese and the export is asked for in English: the message
            // follows the language passed to the export.
            reports::exportReport(reader, 1, Report::Votes, Format::Csv, nowhere, true);
            QFAIL("no error");
        } catch (const Error &error) {
            // The beginning is compared, with the path in the platform's own separators; what
            // comes after it is left open.
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot write the file ") +
                                                QDir::toNativeSeparators(nowhere)),
                     qPrintable(error.message()));
        }
    }

    // The speaking time by organization, with the extra time and the share of each budget
    // used, in the columns after the earlier ones and on the page.
    void speakingTimeByOrganization_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("header");  // the columns added
        QTest::addColumn<QStringList>("lines");   // in the PDF
        // The budgets are 200 and 300 seconds, shown as 3:20 and 5:00. The total adds 100, 50 and
        // 30 seconds to 3:00, with 1:00 of extra time. The two speakers of one organization share
        // 150 of its 300 seconds, 50.0%; the speaker without one gets a line of his own, with
        // dashes for the budget.
        QTest::newRow("Chinese")
            << false << QStringList{"单位",         "延时（秒）",       "每人限额（秒）",
                                    "每人限额已用", "单位总时长（秒）", "单位限额（秒）",
                                    "单位限额已用"}
            << QStringList{"发言时间限额 每次发言 不限，每人 3:20，每个单位 5:00",
                           "3 张三 1 1:40 财政部 — 50.0%",
                           "5 李四 1 0:50 财政部 1:00 25.0%",
                           "合计 3 3:00 1:00",
                           "按单位统计",
                           "财政部 2 2 2:30 5:00 50.0%",
                           "（无单位） 1 1 0:30 — —"};
        QTest::newRow("English")
            << true
            << QStringList{"Organization",
                           "Extra time (s)",
                           "Budget per participant (s)",
                           "Participant budget used",
                           "Organization total (s)",
                           "Budget per organization (s)",
                           "Organization budget used"}
            << QStringList{"Speaking time budgets per speech none, per participant 3:20, per "
                           "organization 5:00",
                           "By organization", "Treasury 2 2 2:30 5:00 50.0%",
                           "(no organization) 1 1 0:30 — —"};
    }
    void speakingTimeByOrganization()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, header);
        QFETCH(QStringList, lines);
        test::CoreRig::Options options;
        options.english = english;
        // In seconds. No limit is set for a single speech, which the page shows as none.
        options.sysIni = "[Rules]\r\nParticipantBudget=200\r\nOrganizationBudget=300\r\n";
        test::CoreRig rig(options);
        const QString treasury = english ? QStringLiteral("Treasury") : QStringLiteral("财政部");
        // The table and its columns are named differently in each language, so the names are
        // filled in. An empty result means that the statements ran. Unit 7 gets a name but no
        // organization, for the group without one. This has to come before the participants'
        // database is opened below.
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("update %1 set %2 = '张三', %3 = '%4' where %5 = 3;"
                                             "update %1 set %2 = '李四', %3 = '%4' where %5 = 5;"
                                             "update %1 set %2 = '王五' where %5 = 7;")
                                  .arg(english ? "mt2" : "mt1", english ? "Name" : "姓名",
                                       english ? "Organization" : "单位", treasury,
                                       english ? "MICaddress" : "话筒地址")),
                 QString());
        rig->participantDb().open();
        rig.units({3, 5, 7});
        rig->beginMeeting();
        conference::MicPanel &panel = rig->micPanel();
        // The first call opens the microphone and the second closes it. Each unit closes before
        // the next one opens, so the times do not overlap: 100, 50 and 30 seconds.
        panel.toggleMic(3);
        rig.time.advance(100000);
        panel.toggleMic(3);
        panel.toggleMic(5);
        // Given while unit 5 is speaking. It appears in a column of its own and does not raise the
        // budget that the share is taken from: 50 of 200 seconds stays 25.0%.
        rig->speakingTime().giveExtraTime(5, 60);
        rig.time.advance(50000);
        panel.toggleMic(5);
        panel.toggleMic(7);
        rig.time.advance(30000);
        panel.toggleMic(7);
        rig->recorder().endMeeting();

        QTemporaryDir out;
        const records::Reader reader(rig->records().database(), english);
        const QString csv = out.filePath(QStringLiteral("speaking.csv"));
        QVERIFY(reports::exportReport(reader, 1, Report::Speaking, Format::Csv, csv, english));
        const QList<QStringList> rows = readCsv(csv);
        // From column 6 on, where the added columns begin; the six before them are checked in
        // attendanceAndSpeakingCsv().
        QCOMPARE(rows.value(0).mid(6), header);
        // The organization's figures are repeated in the row of each of its speakers: 150 of 300
        // seconds for units 3 and 5. Unit 7 has its own share, 30 of 200 or 15.0%, but its last
        // three cells are empty, not 0. The identity is empty as the database was given none.
        QCOMPARE(rows.mid(1),
                 (QList<QStringList>{
                     {"3", "张三", "", "1", "100", "1:40", treasury, "0", "200", "50.0%", "150",
                      "300", "50.0%"},
                     {"5", "李四", "", "1", "50", "0:50", treasury, "60", "200", "25.0%", "150",
                      "300", "50.0%"},
                     {"7", "王五", "", "1", "30", "0:30", "", "0", "200", "15.0%", "", "", ""},
                 }));
        const QString pdf = out.filePath(QStringLiteral("speaking.pdf"));
        QVERIFY(reports::exportReport(reader, 1, Report::Speaking, Format::Pdf, pdf, english));
        const QString text = withoutBlanks(pdfText(pdf));
        for (const QString &line : lines)
            QVERIFY2(text.contains(withoutBlanks(line)),
                     qPrintable(line + QStringLiteral("\n--- in: ") + text.left(2000)));
    }
};

// The include after this line brings in the code that moc generates, which a Q_OBJECT class
// declared in a .cpp file needs in the same file.
TAVENRA_TEST(ExportTest)
#include "tst_exports.moc"

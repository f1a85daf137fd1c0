// The attendance report's page of the seat plan: there only when a plan with seats exists,
// the seats signed in marked, from the console's window and from tavenra-records alike.
#include "conference/seatplan.h"
#include "records/reader.h"
#include "reports/export.h"
#include "support/files.h"
#include "support/recordstool.h"
#include "support/registry.h"
#include "support/samplemeeting.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
using conference::SeatPlan;

namespace {

// waitForFinished is false both when the program cannot be started and when it runs past 30
// seconds. The sentence then returned in place of its output holds no page count, so pagesOf gives
// -1.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000))
        return QStringLiteral("%1 did not finish").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pagesOf(const QString &pdf)
{
    // pdfinfo prints a line such as "Pages: 2" with padding after the colon; the group takes the
    // number. The -1 for no match equals no real page count, so a comparison with an expected
    // count fails.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Giving the same number to -f and -l limits pdftotext to one page, and the last "-" sends the
// text to standard output. All white space is dropped, so a line break in the layout cannot split
// a word; expected words are therefore written without spaces, as in "ZhangSan".
QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

// How many pixels of a page, drawn at 60 dpi, are close to colour.
int pixelsLike(const QString &pdf, int page, QColor colour)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly base
    // plus ".png", the name read next.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-r"),
         QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    // A picture that cannot be loaded is a null image with width and height 0; the loops then do
    // not run and the count is 0.
    const QImage image(base + QStringLiteral(".png"));
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up and must stay below 30. Against
            // SignedInGreen (30, 123, 52), a pixel of (35, 128, 57) is 15 away and counts; (40,
            // 133, 62) is exactly 30 away and does not.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                    qAbs(c.blue() - colour.blue()) <
                30)
                ++count;
        }
    }
    return count;
}

// This has to stay within that distance of the green the page draws its marks in, or
// signedInSeatsAreMarked finds no mark even in the key.
const QColor SignedInGreen(0x1E, 0x7B, 0x34);

// Keeps the sample meeting and the output folder alive together, so the exported files last as
// long as the test's object. Each write opens a new reader on the meeting's records and exports
// meeting 1. A test that reads two files afterwards must give the second its own name.
struct Attendance {
    explicit Attendance(bool english = false) : meeting(english) {}
    QString write(const SeatPlan &plan, const QString &name = QStringLiteral("a.pdf"))
    {
        reports::ExportOptions options;
        options.seatPlan = plan;
        options.seatPlanFolder = meeting.rig.appDir();
        const QString file = out.filePath(name);
        const records::Reader reader(meeting.rig->records().database(), meeting.english);
        reports::exportReport(reader, 1, reports::Report::Attendance, reports::Format::Pdf, file,
                              meeting.english, options);
        return file;
    }
    test::SampleMeeting meeting;
    QTemporaryDir out;
};

// Sets only the seats and leaves the background at its default, which pictureUnderThePlan needs
// for its export without a picture.
SeatPlan seats(std::initializer_list<int> units)
{
    SeatPlan plan;
    plan.seats = conference::inRows({units.begin(), units.end()}, {0, 0}, 3);
    return plan;
}

}  // namespace

// Each test exports real PDF files and inspects them from outside with pdfinfo, pdftotext and
// pdftoppm, which must be on the search path.
class AttendancePlanPageTest : public QObject {
    Q_OBJECT
private slots:
    // Without a plan the report is the one it always was.
    void withoutAPlanAsToday()
    {
        Attendance a;
        const QString plain = a.out.filePath(QStringLiteral("plain.pdf"));
        const records::Reader reader(a.meeting.rig->records().database(), false);
        // Exported without any options, this file is the measure for the two below.
        reports::exportReport(reader, 1, reports::Report::Attendance, reports::Format::Pdf, plain,
                              false);
        const QString empty = a.write(SeatPlan{});
        // A background without seats does not make a plan, so no second page may appear for it.
        SeatPlan pictureOnly;
        pictureOnly.background = QStringLiteral("room.png");
        const QString withPicture = a.write(pictureOnly, QStringLiteral("picture.pdf"));
        QCOMPARE(pagesOf(plain), 1);
        for (const QString &file : {empty, withPicture}) {
            QCOMPARE(pagesOf(file), 1);
            QCOMPARE(pageText(file, 1), pageText(plain, 1));
        }
    }

    void planPage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("words");
        // The words stand as pageText returns them, stripped of white space: "Seat plan" becomes
        // "Seatplan".
        QTest::newRow("Chinese") << false << QStringList{"座位图",
                                                         "张三",
                                                         "李四",
                                                         "王五",
                                                         "11",
                                                         "已签到",
                                                         "虚线：这次签到没有读到的单元"};
        QTest::newRow("English") << true
                                 << QStringList{"Seatplan",
                                                "ZhangSan",
                                                "LiSi,Jr.",
                                                "WangWu",
                                                "11",
                                                "signedin",
                                                "dashed:aunitthissign-indidnotread"};
    }
    void planPage()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, words);
        Attendance a(english);
        const QString file = a.write(seats({3, 5, 7, 9, 11}));
        QCOMPARE(pagesOf(file), 2);
        const QString text = pageText(file, 2);
        for (const QString &w : words)
            QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" not in ") + text));
        // The page count of the footer counts the plan's page.
        QVERIFY2(pageText(file, 1).contains(english ? QStringLiteral("Page1of2")
                                                    : QStringLiteral("第1/2页")),
                 qPrintable(pageText(file, 1)));
    }

    // Units 3, 5 and 7 signed in, 9 did not: three marks more than the key's one.
    void signedInSeatsAreMarked()
    {
        Attendance a;
        // Page 2 holds the key's mark and one mark for each seat signed in. Unit 9 alone leaves
        // just the key's, so the second count is the size of that one mark.
        const int three = pixelsLike(a.write(seats({3, 5, 7, 9})), 2, SignedInGreen);
        const int none = pixelsLike(a.write(seats({9}), QStringLiteral("b.pdf")), 2, SignedInGreen);
        // Without this check two counts of 0 would pass the comparison below, since 0 >= 0.
        QVERIFY2(none > 0, "the key's mark");
        // If the key's mark has 20 pixels, the first page needs at least 60: the key's 20 and 40
        // more from three seats. The seats' marks may thus be somewhat smaller than the key's.
        QVERIFY2(three >= none * 3,
                 qPrintable(QStringLiteral("%1 against %2").arg(three).arg(none)));
    }

    // The room's picture, named from the program folder, lies faint under the seats.
    void pictureUnderThePlan()
    {
        Attendance a;
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 255));
        QVERIFY(picture.save(a.meeting.rig.file(QStringLiteral("room.png"))));
        SeatPlan plan = seats({3});
        const QString bare = a.write(plan);
        plan.background = QStringLiteral("room.png");
        const QString pictured = a.write(plan, QStringLiteral("pictured.pdf"));
        // Pure blue at about 35 percent over white: red and green become 255 × 0.65, about 166,
        // and blue stays 255. The picture at full strength, (0, 0, 255), is 332 away and would not
        // count.
        const QColor faintBlue(166, 166, 255);
        // Shows that nothing else on the page has this colour, so the pixels counted next come
        // from the picture.
        QCOMPARE(pixelsLike(bare, 2, faintBlue), 0);
        // At 60 dpi a square inch has 3600 pixels, so 1000 is a little over a quarter of a square
        // inch.
        QVERIFY(pixelsLike(pictured, 2, faintBlue) > 1000);
    }

    // tavenra-records reads the program folder's plan, and only reads it.
    void theToolReadsTheFoldersPlan()
    {
        test::SampleMeeting meeting;
        QTemporaryDir folder;
        const QString plan = QDir(folder.path()).filePath(QStringLiteral("Seats.json"));
        // Gives the page count on success and the negated exit status otherwise: status 2 comes
        // back as -2, which no expected count equals.
        const auto exported = [&](const QString &name) {
            const QString out = QDir(folder.path()).filePath(name);
            const test::ToolRun r = test::recordsTool(
                {QStringLiteral("--folder"), folder.path(), QStringLiteral("--db"),
                 meeting.recordsFile(), QStringLiteral("export"), QStringLiteral("attendance"),
                 QStringLiteral("--meeting"), QStringLiteral("1"), QStringLiteral("--format"),
                 QStringLiteral("pdf"), QStringLiteral("--out"), out});
            return r.status == 0 ? pagesOf(out) : -r.status;
        };
        QCOMPARE(exported(QStringLiteral("none.pdf")), 1);
        test::writeFile(plan, conference::seatPlanJson(seats({3, 5})));
        QCOMPARE(exported(QStringLiteral("plan.pdf")), 2);
        // The JSON breaks off inside the seats array. The export must still succeed, with the
        // single page it has when there is no plan.
        const QByteArray damaged = "{\"version\": 1, \"seats\": [";
        test::writeFile(plan, damaged);
        QCOMPARE(exported(QStringLiteral("damaged.pdf")), 1);
        QCOMPARE(test::readFile(plan), damaged);
        // No copy of the damaged plan may be set aside under a name beginning with "Seats-"
        // either.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("Seats-*")}), QStringList{});
        // Nor is it ever written over by an export.
        const test::ToolRun onPlan = test::recordsTool(
            {QStringLiteral("--folder"), folder.path(), QStringLiteral("--db"),
             meeting.recordsFile(), QStringLiteral("export"), QStringLiteral("attendance"),
             QStringLiteral("--meeting"), QStringLiteral("1"), QStringLiteral("--format"),
             QStringLiteral("csv"), QStringLiteral("--out"), plan});
        // Here the output path is the plan itself: the tool must end with status 2 and leave the
        // bytes as they were.
        QCOMPARE(onPlan.status, 2);
        QCOMPARE(test::readFile(plan), damaged);
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc has to be included after it.
TAVENRA_TEST(AttendancePlanPageTest)
#include "tst_seatplanpage.moc"

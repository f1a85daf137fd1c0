// A whole meeting run through the console against the simulator, on the real clock, in each
// language: login, a speech, a vote, a sign-in, the records window, the shutdown. The records
// hold it all, and the exports read as a secretary would hand them out.
//
// With TAVENRA_EVIDENCE_DIR set, the exports, a rendered page and screenshots of the records
// window are copied there (to be looked at; the test does not need them).
#include "records/texts.h"
#include "reports/export.h"
#include "settings/gb18030.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"
#include "ui/conferencepage.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"
#include "ui/recordswindow.h"
#include "ui/signinwindow.h"
#include "ui/votingpage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tavenra;

namespace {

// Picks the wording for the language under test. Both arguments must be UTF-8, as the literals in
// this source are.
QString text(bool english, const char *chinese, const char *englishText)
{
    return QString::fromUtf8(english ? englishText : chinese);
}

// Failures show up in the result: a file that cannot be opened gives no lines, and one without the
// UTF-8 mark gives a single line saying so, so the callers' size checks fail. Lines are split at
// CR LF only, so a file with bare line feeds would come back as one line. Empty lines are dropped
// and do not count.
QStringList csvLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("NO BYTE ORDER MARK")};
    return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Needs the pdftotext tool on the path; if it cannot be started the text is empty and the callers'
// contains() checks fail. The -layout option keeps the cells of a table row on one line, and
// simplified() then turns each run of blanks into one space. A row can therefore be looked for as
// its cells joined by single spaces.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// pdftotext puts blanks where the glyphs' spacing suggests them: text is compared without.
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

void keep(const QString &file, const QString &name)
{
    const QString evidence = qEnvironmentVariable("TAVENRA_EVIDENCE_DIR");
    if (evidence.isEmpty())
        return;
    QDir().mkpath(evidence);
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(QDir(evidence).filePath(name));
    QFile::copy(file, QDir(evidence).filePath(name));
}

}  // namespace

// The one test runs once per language and is a single chain: each step works on the state the step
// before it left, and the checks on the file and the exports come after the console has closed. It
// needs the simulator, pdftotext and pdftoppm.
class MeetingRecordsEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void wholeMeeting_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void wholeMeeting()
    {
        QFETCH(bool, english);
        const QString suffix = english ? QStringLiteral("en") : QStringLiteral("zh");
        const QString title = text(english, "第一次全体会议", "Plenary session");
        test::ConsoleRig::Options options;
        // These answers settle the numbers checked further down. Keys 1, 2 and 1 from units 3, 5
        // and 7 give two votes for the first option and one for the second. Unit 9 is connected
        // but has no key and is not among those present, so it counts as not voting and not signed
        // in.
        options.simArguments = {QStringLiteral("--units"),   QStringLiteral("3:C0,5:C0,7:C1,9:C0"),
                                QStringLiteral("--keys"),    QStringLiteral("3:1,5:2,7:1"),
                                QStringLiteral("--present"), QStringLiteral("3,5,7")};
        // The file is put together as bytes because the title is encoded in GB18030; the rest is
        // plain ASCII. Pass must match what is typed at the login below, and Decide, QuorumUnits
        // and Majority are read back from the votes table near the end.
        options.sysIni = QByteArray("[Language]\r\nsetlanguage=") + (english ? "1" : "0") +
                         "\r\n[Online]\r\nMicOL=0,3,5,7,9\r\n[Data]\r\nPass=chair-2026\r\n"
                         "[Rules]\r\nBallot=1\r\nDecide=1\r\nQuorum=1\r\nQuorumUnits=3\r\n"
                         "Majority=1\r\n"
                         "[System]\r\nTitl=" +
                         settings::toGb18030(title) + "\r\n";
        test::ConsoleRig rig(options);
        QVERIFY(rig.valid());
        const QStringList names = english ? QStringList{"Zhang San", "Li Si", "Wang Wu"}
                                          : QStringList{"张三", "李四", "王五"};
        const QStringList identities = english ? QStringList{"Delegate", "Delegate", "Chairman"}
                                               : QStringList{"代表", "代表", "主席"};
        QString update;
        const int seats[] = {3, 5, 7};
        // The English console takes its names from table mt2 and the Chinese one from mt1, each
        // with its own column names. Unit 9 is left without a name, which the later checks rely
        // on. The names are written before rig.start(), so they are there when the console comes
        // up.
        for (int i = 0; i < 3; ++i)
            update += english
                          ? QStringLiteral("update mt2 set Name='%1', Identity='%2' where "
                                           "MICaddress=%3;")
                                .arg(names[i], identities[i])
                                .arg(seats[i])
                          : QStringLiteral("update mt1 set 姓名='%1', 身份='%2' where 话筒地址=%3;")
                                .arg(names[i], identities[i])
                                .arg(seats[i]);
        test::sqlite(rig.dir.path(), update);

        rig.start();
        QCOMPARE(rig.core().link().state().DeviceConnected, -1);
        app::Console &console = *rig.console;
        ui::LoginDialog &login = *console.loginDialog();
        QTRY_VERIFY_WITH_TIMEOUT(login.isVisible(), 3000);
        test::control<QLineEdit>(&login, "Edit1")->setText(QStringLiteral("chair-2026"));
        QTest::mouseClick(test::control<QPushButton>(&login, "Button1"), Qt::LeftButton);
        // The password is checked off the window thread: the pages appear when it answers.
        QTRY_VERIFY_WITH_TIMEOUT(
            test::control<QTabWidget>(console.mainWindow(), "PageControl1")->isVisible(), 10000);
        // No step of the test begins the meeting: logging in is enough.
        QVERIFY(rig.core().recorder().meetingRunning());

        QTemporaryDir out;
        QTest::qWait(100);
        const QString page = out.filePath(QStringLiteral("conference.png"));
        QVERIFY(console.mainWindow()->grab().save(page));
        keep(page, QStringLiteral("conference-page-%1.png").arg(suffix));

        // Unit 3 speaks for at least a second and a half.
        ui::ConferencePage &conference = *console.conferencePage();
        QToolButton *mic3 = test::control<ui::MicButton>(&conference, "Mic0");
        // The buttons are numbered by position, not by unit: Mic0 stands for unit 3. Checking its
        // label first makes sure that the clicks reach the intended unit.
        QCOMPARE(mic3->text(), QStringLiteral("3"));
        QTest::mouseClick(mic3, Qt::LeftButton);
        // Waits until the simulator has logged the line for unit 3, so that the time spoken is not
        // counted from a click that is still on its way.
        QVERIFY(!rig.sim.waitForLine(QRegularExpression(QStringLiteral("^TX FD EF 03 01")), 3000)
                     .isEmpty());
        QTest::qWait(1500);
        QTest::mouseClick(mic3, Qt::LeftButton);
        // The microphone need not be closed by the time the click returns, so its state is polled.
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.core().micPanel().state().MicOpen[3]), 0, 3000);

        // A vote of two seconds; units 3 and 7 answer 1, unit 5 answers 2, unit 9 holds no key.
        test::control<QTabWidget>(console.mainWindow(), "PageControl1")->setCurrentIndex(3);
        ui::VotingPage &voting = *console.votingPage();
        test::control<QLineEdit>(&voting, "Edit4")->setText(text(english, "预算", "Budget"));
        test::control<QLineEdit>(&voting, "Edit1")->setText(text(english, "同意", "Yes"));
        test::control<QLineEdit>(&voting, "Edit2")->setText(text(english, "不同意", "No"));
        test::control<QLineEdit>(&voting, "Edit3")->setText(text(english, "弃权", "Abstain"));
        test::control<QSpinBox>(&voting, "SpinEdit3")->setValue(2);
        QTest::mouseClick(test::control<QPushButton>(&voting, "Button1"), Qt::LeftButton);
        // The order of the two waits matters. Before the vote has begun, collecting() is false as
        // well, so waiting only for the end could succeed at once and read a tally with no answers
        // in it.
        QTRY_VERIFY_WITH_TIMEOUT(rig.core().vote().collecting(), 4000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.core().vote().collecting(), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.core().vote().tally().VoteCount1, 2, 2000);
        // The decision the room sees under the result.
        auto *decisionLine = test::control<QLabel>(&voting, "DecisionLine");
        QTRY_VERIFY_WITH_TIMEOUT(!decisionLine->text().isEmpty(), 2000);
        // Kept to be compared with the records window, the votes table and the printed vote
        // report, which must all repeat this wording.
        const QString decision = decisionLine->text();
        QTest::mouseClick(test::control<QPushButton>(&voting, "Button7"), Qt::LeftButton);

        // Sign-in: units 3, 5 and 7 sign in, unit 9 does not.
        QTest::mouseClick(test::control<QPushButton>(&voting, "Button24"), Qt::LeftButton);
        ui::SignInWindow &signIn = *console.signInWindow();
        QTest::mouseClick(test::control<QPushButton>(&signIn, "Button1"), Qt::LeftButton);
        QTest::qWait(300);
        QTest::mouseClick(test::control<QPushButton>(&signIn, "Button2"), Qt::LeftButton);
        // Three of the four units: 9 was not given to the simulator as present.
        QTRY_COMPARE_WITH_TIMEOUT(rig.core().signIn().state().SignInCount, 3, 4000);
        QTest::qWait(400);
        signIn.hide();

        // The records window, opened from the conference page, shows the meeting running.
        test::control<QTabWidget>(console.mainWindow(), "PageControl1")->setCurrentIndex(0);
        QTest::mouseClick(test::control<QPushButton>(&conference, "RecordsButton"), Qt::LeftButton);
        ui::RecordsWindow &window = *console.recordsWindow();
        QTRY_VERIFY(window.isVisible());
        auto *meetingList = test::control<QTableWidget>(&window, "meetingList");
        auto *eventList = test::control<QTableView>(&window, "eventList");
        auto *voteAnswers = test::control<QTableWidget>(&window, "voteAnswers");
        auto *voteSummary = test::control<QLabel>(&window, "voteSummary");
        QCOMPARE(meetingList->rowCount(), 1);
        QCOMPARE(meetingList->item(0, 1)->text(), title);
        const QString ended = records::Texts(english).kindName(records::Kind::VoteEnded);
        // Finds the end of the vote by its name in column 1, since its row depends on how many
        // events came before. Making it the current row is what fills voteAnswers and voteSummary,
        // so both are read only after the loop.
        for (int r = 0; r < eventList->model()->rowCount(); ++r) {
            if (eventList->model()->index(r, 1).data().toString() == ended)
                eventList->setCurrentIndex(eventList->model()->index(r, 0));
        }
        // Unit 9 holds no key: it answers, and counts as not voting.
        QCOMPARE(voteAnswers->rowCount(), 4);
        QVERIFY2(voteSummary->text().contains(decision), qPrintable(voteSummary->text()));
        // The answers stand in the order of the units 3, 5, 7 and 9, so row 2 is unit 7 and row 3
        // is unit 9.
        QCOMPARE(voteAnswers->item(2, 1)->text(), names[2]);
        QCOMPARE(voteAnswers->item(3, 3)->text(), text(english, "不投票", "Not"));
        QTest::qWait(100);
        const QString shot = out.filePath(QStringLiteral("window.png"));
        QVERIFY(window.grab().save(shot));
        keep(shot, QStringLiteral("records-window-%1.png").arg(suffix));
        window.close();

        // Closing the main window also ends the meeting: the checks below expect an end time and a
        // last event of kind 2.
        console.mainWindow()->close();
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));

        // The rows, as another program reads them.
        const QString file = rig.dir.filePath(QStringLiteral("records.db"));
        // The final 1 shows that an end was written: with no end time, ended > began would be null
        // instead of 1.
        QCOMPARE(test::recordRows(file, QStringLiteral("select title, language, ended > began "
                                                       "from meetings")),
                 QStringList{QStringLiteral("%1|%2|1").arg(title).arg(english ? 1 : 0)});
        // Joins the whole meeting into one line of kind:unit pairs in order of time, with the id
        // deciding between equal times. ifnull is needed because joining a null unit makes the
        // pair null, and group_concat skips nulls; events without a unit, such as the first and
        // last, would vanish from the line.
        QCOMPARE(test::recordRows(file, QStringLiteral("select group_concat(kind || ':' || "
                                                       "ifnull(unit, ''), ' ') from (select * "
                                                       "from events order by at, id)")),
                 QStringList{QStringLiteral("1: 3: 5:3 6:3 9: 10: 11: 13: 14: 15:3 15:5 15:7 2:")});
        const QStringList speech = test::recordRows(
            file, QStringLiteral("select name, identity, duration from events where kind = 6"));
        QCOMPARE(speech.size(), 1);
        // Fields 0 and 1 are the name and identity as they were recorded with the speech; the
        // duration is field 2.
        QCOMPARE(speech[0].section(QLatin1Char('|'), 0, 1),
                 names[0] + QLatin1Char('|') + identities[0]);
        const int spoke = speech[0].section(QLatin1Char('|'), 2).toInt();
        // The wait between the clicks lasts at least 1500 ms, which sets the lower bound. The
        // upper one, 4000 ms, leaves 2500 ms for the clicks and the link on a slow machine.
        QVERIFY2(spoke >= 1500 && spoke <= 1500 + 1500 + 1000, qPrintable(speech[0]));
        // After the three options come the seconds, then the counts 2, 1 and 0, one unit without
        // an answer, and 1 because the announced column is filled. The counts and the missing
        // answer add up to the four units.
        QCOMPARE(
            test::recordRows(file, QStringLiteral("select title, option1, option2, option3, "
                                                  "seconds, count1, count2, count3, none, "
                                                  "announced is not null from votes")),
            QStringList{QStringLiteral("%1|%2|%3|%4|2|2|1|0|1|1")
                            .arg(text(english, "预算", "Budget"), text(english, "同意", "Yes"),
                                 text(english, "不同意", "No"), text(english, "弃权", "Abstain"))});
        // The decision is kept as the room saw it.
        QCOMPARE(test::recordRows(file, QStringLiteral("select rule_decide, rule_quorum_units, "
                                                       "rule_majority, outcome, decision from "
                                                       "votes")),
                 QStringList{QStringLiteral("1|3|1|1|") + decision});
        // Unit 9 has a row too, with key 0 and no name, so a unit that did not vote can still be
        // seen.
        QCOMPARE(test::recordRows(file, QStringLiteral("select unit, key, name from vote_answers "
                                                       "order by unit")),
                 (QStringList{QStringLiteral("3|1|") + names[0], QStringLiteral("5|2|") + names[1],
                              QStringLiteral("7|1|") + names[2], QStringLiteral("9|0|")}));
        QCOMPARE(test::recordRows(file, QStringLiteral("select unit, name from events where kind "
                                                       "= 15 order by id")),
                 (QStringList{QStringLiteral("3|") + names[0], QStringLiteral("5|") + names[1],
                              QStringLiteral("7|") + names[2]}));

        // The papers for the secretary, in both formats.
        const records::ReadOnlyRecords kept(file, english);
        const records::Reader reader = kept.reader();
        for (const auto report : {reports::Report::Minutes, reports::Report::Votes,
                                  reports::Report::Attendance, reports::Report::Speaking}) {
            for (const auto format : {reports::Format::Pdf, reports::Format::Csv}) {
                // Eight files go into one folder, so the suggested names must differ by report and
                // by format. The number 1 is the meeting's id, the only one in this new file.
                const QString name =
                    reports::suggestedFileName(*reader.meeting(1), report, format, english);
                const QString path = out.filePath(name);
                QVERIFY(reports::exportReport(reader, 1, report, format, path, english));
                keep(path, suffix + QLatin1Char('-') + name);
            }
        }
        // Builds the name with the same call as the loop above, so it finds the files written
        // there.
        const auto path = [&](reports::Report report, reports::Format format) {
            return out.filePath(
                reports::suggestedFileName(*reader.meeting(1), report, format, english));
        };
        const QStringList attendance =
            csvLines(path(reports::Report::Attendance, reports::Format::Csv));
        QCOMPARE(attendance.size(), 5);
        // The commas around the values tie them to whole fields, so the 3 cannot match part of a
        // longer number.
        QVERIFY2(attendance[1].contains(QStringLiteral(",3,") + names[0] + QLatin1Char(',') +
                                        identities[0] + QLatin1Char(',') +
                                        text(english, "已签到", "signed in") + QLatin1Char(',')),
                 qPrintable(attendance[1]));
        // The empty fields after the 9 are the missing name and identity: a unit without a
        // participant is still listed.
        QVERIFY2(attendance[4].contains(QStringLiteral(",9,,,") +
                                        text(english, "未签到", "not signed in") +
                                        QLatin1Char(',')),
                 qPrintable(attendance[4]));
        const QStringList votes = csvLines(path(reports::Report::Votes, reports::Format::Csv));
        QVERIFY2(votes.size() == 7 && votes[1].contains(QStringLiteral(",2,1,0,1,")),
                 qPrintable(votes.join('\n')));
        const QString minutes = pdfText(path(reports::Report::Minutes, reports::Format::Pdf));
        for (const QString &expected :
             {reports::reportName(reports::Report::Minutes, english), title, names[0], names[2],
              text(english, "表决结束", "Vote ended"), text(english, "会议结束", "Meeting ended")})
            QVERIFY2(minutes.contains(expected),
                     qPrintable(expected + QStringLiteral(" in ") + minutes));
        const QString voteReport = pdfText(path(reports::Report::Votes, reports::Format::Pdf));
        // Blanks are taken out of both sides, because the decision has blanks of its own or may be
        // broken over two lines.
        QVERIFY2(withoutBlanks(voteReport).contains(withoutBlanks(decision)),
                 qPrintable(voteReport));
        // The second participant's row with the option chosen, its cells one space apart as
        // pdfText() leaves them. It ties key 2 to the wording of the second option.
        QVERIFY2(voteReport.contains(names[1] + QLatin1Char(' ') + identities[1] +
                                     QLatin1Char(' ') + text(english, "不同意", "No")),
                 qPrintable(voteReport));

        // The vote report's page, as it prints.
        QProcess render;
        // Draws only the first page, at 80 dots per inch. The last argument is the start of the
        // file name, to which pdftoppm adds the page number and .png.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), path(reports::Report::Votes, reports::Format::Pdf),
                      out.filePath(QStringLiteral("votes"))});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        // The page number may be padded with zeros depending on the length of the document, so the
        // picture is found by pattern. The two screenshots in the same folder do not begin with
        // "votes" and are not matched.
        const QStringList pages = QDir(out.path()).entryList({QStringLiteral("votes*.png")});
        // Exactly one picture is expected, which also makes pages[0] below valid.
        QCOMPARE(pages.size(), 1);
        keep(out.filePath(pages[0]), QStringLiteral("vote-report-page1-%1.png").arg(suffix));
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// and not in a header.
TAVENRA_TEST(MeetingRecordsEndToEndTest)
#include "tst_meeting_e2e.moc"

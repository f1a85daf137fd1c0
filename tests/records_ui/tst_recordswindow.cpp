// The records window on a recorded meeting, and the button that opens it.
#include "records/recorder.h"
#include "records/texts.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/files.h"
#include "support/registry.h"
#include "support/samplemeeting.h"
#include "ui/conferencepage.h"
#include "ui/logindialog.h"
#include "ui/recordswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tavenra;

namespace {

// A recorded sample meeting with the records window already open on it, made afresh by each test
// that needs one, so no test sees another's exports or added meetings. The language flag goes to
// the meeting, and the window takes its language from the meeting's rig, so both speak the same
// one.
struct Window {
    // The rules are ini text handed to the meeting; left empty, the meeting gets none from here.
    explicit Window(bool english, const QByteArray &rules = {})
        : meeting(english, rules),
          window(meeting.rig->language(), meeting.rig->records(), meeting.rig.notifier)
    {
        window.show();
    }
    // Finds an event by the kind's name as shown in column 1, in the meeting's own language. It
    // searches what the list shows at the moment, so a kind hidden by the chosen group gives -1.
    // With several events of one kind, the first row from the top wins.
    int rowOf(records::Kind kind) const
    {
        const QAbstractItemModel *m = test::control<QTableView>(&window, "eventList")->model();
        const QString name = records::Texts(meeting.english).kindName(kind);
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 1).data().toString() == name)
                return r;
        }
        return -1;
    }
    // Flattens the open vote's table to one string a unit, from its first four columns, such as "3
    // 张三 代表 同意". Each of those cells needs an item, as the pointer is used unchecked. No rows, as
    // when no vote is chosen, give an empty list.
    QStringList answerRows() const
    {
        QStringList rows;
        auto *voteAnswers = test::control<QTableWidget>(&window, "voteAnswers");
        for (int r = 0; r < voteAnswers->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << voteAnswers->item(r, c)->text();
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }
    // The meeting has to stay declared before the window: the window is built from the rig's
    // language, records and notifier, and members are destroyed in reverse order, so it is gone
    // before they are.
    test::SampleMeeting meeting;
    ui::RecordsWindow window;
};

// Answers the export's file dialog as an operator does: puts in the name and presses Enter,
// and says Yes to a question that follows (whether to replace a file).
class DialogAnswers : public QObject {
public:
    // Make this before the click that opens the dialog: a modal dialog can hold the click in its
    // own event loop, and then only a timer that is already ticking gets to act. It looks every 20
    // ms.
    explicit DialogAnswers(const QString &typed) : typed_(typed)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start(20);
    }
    // True once the name is in the field, which is before the queued Enter is handled. A test
    // therefore still has to wait for the export's message afterwards.
    bool typed() const { return done_; }
    // The text of each message box met, in order; empty when nothing was asked.
    QStringList questions;

private:
    // One tick does one thing at most. A message box is looked for first, as a question stands
    // above the file dialog while it is open; with neither of them active, the tick passes and the
    // next one looks again.
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // The press is only queued, so the same box can still be up at the next tick. Without
            // this check it would be noted and clicked twice.
            if (asked_.contains(box))
                return;
            asked_ << box;
            questions << box->text();
            // Any message box gets a Yes, so each one that can appear here has to have that
            // button.
            later([box] { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || done_)
            return;
        // Qt's own file dialog gives its name field this object name. As long as it isn't found,
        // done_ stays false and a later tick tries again.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        // Set before the Enter is queued, so a tick that comes in between doesn't enter the name a
        // second time. One object therefore answers one file dialog.
        done_ = true;
        // The whole name at once: typed key by key, the dialog's completion list would open
        // over the field and take the Enter.
        name->setText(typed_);
        later([name] { QTest::keyClick(name, Qt::Key_Return); });
    }
    // What the press opens (another dialog) runs after this tick, so the timer ticks on in it.
    void later(std::function<void()> press)
    {
        // Queued with this object as its context: a press still waiting when the object is
        // destroyed is dropped.
        QMetaObject::invokeMethod(this, std::move(press), Qt::QueuedConnection);
    }
    QString typed_;
    QTimer timer_;
    bool done_ = false;
    // Guarded pointers, as a box can be deleted and a later one can be given the same address. The
    // entry of the deleted box turns null, so the new box still counts as not yet asked.
    QList<QPointer<QMessageBox>> asked_;
};

}  // namespace

// Qt Test runs each private slot as a test, and one named with _data feeds its namesake a row at a
// time. A failed check returns from the slot at once, so whatever has to be undone must hang on a
// destructor.
class RecordsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captions_data()
    {
        QTest::addColumn<bool>("english");
        // In the order in which captions() reads the controls: the window's title first, the Close
        // button last.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Chinese") << false
                                 << QStringList{"会议记录", "会议",     "类别：",       "表决明细",
                                                "表决报告", "出席名单", "发言时间统计", "会议纪要",
                                                "刷新",     "关闭"};
        QTest::newRow("English") << true << QStringList{"Meeting records", "Meetings",
                                                        "Kind:",           "Vote by unit",
                                                        "Vote report",     "Attendance",
                                                        "Speaking time",   "Minutes",
                                                        "Refresh",         "Close"};
    }
    void captions()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, expected);
        Window w(english);
        const ui::RecordsWindow &r = w.window;
        // Compared as one list, so a caption that sits on the wrong control fails too, not just
        // one with the wrong words.
        QCOMPARE((QStringList{r.windowTitle(), test::control<QLabel>(&r, "meetingsLabel")->text(),
                              test::control<QLabel>(&r, "kindLabel")->text(),
                              test::control<QGroupBox>(&r, "voteBox")->title(),
                              test::control<QPushButton>(&r, "exportVotes")->text(),
                              test::control<QPushButton>(&r, "exportAttendance")->text(),
                              test::control<QPushButton>(&r, "exportSpeaking")->text(),
                              test::control<QPushButton>(&r, "exportMinutes")->text(),
                              test::control<QPushButton>(&r, "refreshButton")->text(),
                              test::control<QPushButton>(&r, "closeButton")->text()}),
                 expected);
    }

    // The sample meeting's contents are fixed numbers here; a change to what it records has to be
    // followed in this test.
    void meetingEventsAndAVoteByUnit()
    {
        Window w(false);
        ui::RecordsWindow &r = w.window;
        auto *meetingList = test::control<QTableWidget>(&r, "meetingList");
        auto *eventList = test::control<QTableView>(&r, "eventList");
        auto *voteSummary = test::control<QLabel>(&r, "voteSummary");
        QCOMPARE(meetingList->rowCount(), 1);
        QCOMPARE(meetingList->item(0, 1)->text(), QStringLiteral("第一次全体会议"));
        QCOMPARE(r.meeting(), std::optional<qint64>(1));
        QCOMPARE(eventList->model()->rowCount(), 17);
        QCOMPARE(test::control<QLabel>(&r, "countLabel")->text(), QStringLiteral("共 17 条"));

        // The five groups before All add up to 15 of the 17 events, so two events belong to none
        // of them and show under All alone. All has to come last: the steps below look for the
        // vote's end and the login in the unfiltered list.
        const std::pair<records::KindGroup, int> filters[] = {
            {records::KindGroup::Speeches, 6}, {records::KindGroup::Votes, 3},
            {records::KindGroup::SignIns, 5},  {records::KindGroup::Login, 1},
            {records::KindGroup::Link, 0},     {records::KindGroup::All, 17}};
        // Rows are counted straight after the choice, without waiting, so the filter has to take
        // effect within chooseGroup().
        for (const auto &[group, rows] : filters) {
            r.chooseGroup(group);
            QCOMPARE(eventList->model()->rowCount(), rows);
        }

        // Choosing the vote's end opens its answers, unit by unit.
        eventList->setCurrentIndex(eventList->model()->index(w.rowOf(records::Kind::VoteEnded), 0));
        // Three rows for four units: the tallies below give 2 for, 1 against, 0 abstaining and 1
        // not voting, and the unit that didn't vote has no row.
        QCOMPARE(w.answerRows(), (QStringList{QStringLiteral("3 张三 代表 同意"),
                                              QStringLiteral("5 李四 代表 不同意"),
                                              QStringLiteral("7 王五 主席 同意")}));
        QVERIFY2(voteSummary->text().contains(QStringLiteral("同意:2  不同意:1  弃权:0  不投票:1")),
                 qPrintable(voteSummary->text()));
        // Any other event closes them again.
        eventList->setCurrentIndex(eventList->model()->index(w.rowOf(records::Kind::Login), 0));
        QCOMPARE(test::control<QTableWidget>(&r, "voteAnswers")->rowCount(), 0);
    }

    void exportWritesAndTells()
    {
        Window w(true);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("minutes.csv"));
        QVERIFY(w.window.exportTo(reports::Report::Minutes, reports::Format::Csv, file));
        // A CSV export begins with the three bytes of the UTF-8 mark, so more than 3 means that
        // something follows it.
        QVERIFY(QFileInfo(file).size() > 3);
        QCOMPARE(w.meeting.rig.notifier.infos.last(),
                 QStringLiteral("Exported: ") + QDir::toNativeSeparators(file));
    }

    // The end of each meeting, and a meeting whose title was never set named by its start.
    void meetingListShowsTheEnd_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("untitled");
        // Screens differ in their fonts: a wider one than the tests' own must not cut the
        // name of an untitled meeting either.
        QTest::addColumn<int>("fontPixels");
        const QStringList chinese{"编号", "会议", "开始", "结束", "事件", "完整性"};
        const QStringList english{"No.", "Meeting", "Began", "Ended", "Events", "Integrity"};
        QTest::newRow("Chinese") << false << chinese << QStringLiteral("会议 2026-03-05 09:05")
                                 << 0;
        QTest::newRow("English") << true << english << QStringLiteral("Meeting of 2026-03-05 09:05")
                                 << 0;
        QTest::newRow("Chinese, a wider font")
            << false << chinese << QStringLiteral("会议 2026-03-05 09:05") << 17;
        QTest::newRow("English, a wider font")
            << true << english << QStringLiteral("Meeting of 2026-03-05 09:05") << 17;
    }
    void meetingListShowsTheEnd()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, header);
        QFETCH(QString, untitled);
        QFETCH(int, fontPixels);
        // The application's font outlives this test, so it is put back by a guard, which also runs
        // when a check fails and returns early. Declared before the window, the guard runs after
        // the window is gone.
        const QFont usual = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
        if (fontPixels > 0) {
            QFont wider = usual;
            wider.setPixelSize(fontPixels);
            QApplication::setFont(wider);
        }
        // Built after the font is set, so the columns get their widths from the wider font.
        Window w(english);
        records::Recorder &recorder = w.meeting.rig->recorder();
        // The title passed here never shows: the checks below expect the meeting's start in its
        // place.
        recorder.beginMeeting(QStringLiteral("xxxx"), english, {}, true);
        // The sample ends at 09:05, so 90 minutes later this meeting ends at 10:35. The next one
        // begins at that same minute and is left running, which is why its end is a dash.
        w.meeting.rig.time.advance(90 * 60 * 1000);
        recorder.endMeeting();
        recorder.beginMeeting(QStringLiteral("xxxx"), english, {}, true);
        // The window was filled when it was built, before these two meetings existed.
        w.window.refresh();
        QTableWidget *list = test::control<QTableWidget>(&w.window, "meetingList");
        QStringList titles;
        for (int c = 0; c < list->columnCount(); ++c)
            titles << list->horizontalHeaderItem(c)->text();
        QCOMPARE(titles, header);
        // Reads the cells anew at each call, so it gives the list as it stands then.
        const auto row = [&](int r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->item(r, c)->text();
            return cells;
        };
        // Newest first: the meeting still running, the untitled one, the sample.
        QCOMPARE(
            row(0).mid(0, 4),
            (QStringList{"3", english ? "Meeting of 2026-03-05 10:35" : "会议 2026-03-05 10:35",
                         "2026-03-05 10:35", "—"}));
        // Two events, its beginning and its end. The last column is left out of all three
        // comparisons, as the integrity checks fill it in after the list is there.
        QCOMPARE(row(1).mid(0, 5), (QStringList{"2", untitled, "2026-03-05 09:05", "10:35", "2"}));
        QCOMPARE(row(2).mid(0, 4), (QStringList{"1", english ? "Plenary session" : "第一次全体会议",
                                                "2026-03-05 09:00", "09:05"}));
        // The cell shows an end on the same day as the time alone; the tip has the full date and
        // seconds.
        QCOMPARE(list->item(1, 2)->toolTip(), QStringLiteral("2026-03-05 09:05:00"));
        QCOMPARE(list->item(1, 3)->toolTip(), QStringLiteral("2026-03-05 10:35:00"));
        // Its beginning in the events names it so too.
        w.window.chooseMeeting(2);
        // Chosen by its id, 2, though it stands in row 1; its first event carries the name in
        // column 5.
        QCOMPARE(test::control<QTableView>(&w.window, "eventList")
                     ->model()
                     ->index(0, 5)
                     .data()
                     .toString(),
                 untitled);
        // Every column is seen whole in the window as it opens, the name of the untitled
        // meeting too: as wide as its text and the margins a column sized to its contents
        // gets.
        for (int c = 0; c < list->columnCount(); ++c) {
            const QString text = list->item(1, c)->text();
            QVERIFY2(list->columnWidth(c) >= list->fontMetrics().horizontalAdvance(text) + 7,
                     qPrintable(text));
        }
        // The last column's right edge has to lie within the viewport, so the widths above can't
        // be had by pushing columns out behind a scroll bar.
        const int last = list->columnCount() - 1;
        QVERIFY(list->columnViewportPosition(last) + list->columnWidth(last) <=
                list->viewport()->width());
    }

    // A vote's rules, its decision and what it left out, under its tallies.
    void aVoteShowsItsRulesAndDecision_data()
    {
        QTest::addColumn<bool>("english");
        // The summary's lines below the tallies. The first and third are compared whole, the
        // second only by its beginning, as the decision goes on after the colon.
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Chinese") << false
                                 << QStringList{"表决规则：法定人数 3 个单元；过半数（以投票数计）",
                                                "决定：通过：", "未计入：无"};
        QTest::newRow("English") << true
                                 << QStringList{"Rules: quorum 3 units; absolute majority of "
                                                "votes cast",
                                                "Decision: Adopted: ", "Not counted: none"};
    }
    void aVoteShowsItsRulesAndDecision()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, lines);
        // QuorumUnits=3 comes back as the quorum of 3 units, and Majority=1 as more than half of
        // the votes cast. The sample's two votes for and one against are enough: 2 is over half of
        // 3.
        Window w(english, "Decide=1\r\nQuorum=1\r\nQuorumUnits=3\r\nMajority=1\r\n");
        ui::RecordsWindow &r = w.window;
        auto *eventList = test::control<QTableView>(&r, "eventList");
        auto *voteSummary = test::control<QLabel>(&r, "voteSummary");
        // A real click, where the test above sets the current row by code. visualRect() is in the
        // viewport's coordinates, so the click goes to the viewport and not to the view itself.
        QTest::mouseClick(
            eventList->viewport(), Qt::LeftButton, {},
            eventList->visualRect(eventList->model()->index(w.rowOf(records::Kind::VoteEnded), 1))
                .center());
        const QStringList summary = voteSummary->text().split(QLatin1Char('\n'));
        QVERIFY2(summary.size() >= 4, qPrintable(voteSummary->text()));
        QCOMPARE(summary[1], lines[0]);
        QVERIFY2(summary[2].startsWith(lines[1]), qPrintable(summary[2]));
        QCOMPARE(summary[3], lines[2]);
        QCOMPARE(test::control<QTableWidget>(&r, "voteAnswers")->rowCount(), 3);
    }

    // The name typed in the export's dialog decides the file's type.
    void theTypedNameDecidesTheType_data()
    {
        // A suffix that names a known type wins over the box and moves the box with it. With no
        // suffix or another one, the box decides and its suffix is added: "minutes.txt" with CSV
        // chosen becomes "minutes.txt.csv", nothing being cut off.
        QTest::addColumn<int>("chosen");  // the Format box's row: 0 PDF, 1 CSV
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("shown");  // the Format box's row afterwards
        QTest::newRow(".csv typed, PDF chosen") << 0 << "minutes.csv"
                                                << "minutes.csv" << 1;
        QTest::newRow(".pdf typed, CSV chosen") << 1 << "minutes.pdf"
                                                << "minutes.pdf" << 0;
        QTest::newRow("no suffix, PDF chosen") << 0 << "minutes"
                                               << "minutes.pdf" << 0;
        QTest::newRow("another suffix, CSV chosen") << 1 << "minutes.txt"
                                                    << "minutes.txt.csv" << 1;
    }
    void theTypedNameDecidesTheType()
    {
        QFETCH(int, chosen);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(int, shown);
        Window w(true);
        QTemporaryDir out;
        auto *formatChoice = test::control<QComboBox>(&w.window, "formatChoice");
        // Set before the export, as the dialog starts from this choice.
        formatChoice->setCurrentIndex(chosen);
        DialogAnswers answers(out.filePath(typed));
        QTest::mouseClick(test::control<QPushButton>(&w.window, "exportMinutes"), Qt::LeftButton);
        QTRY_VERIFY(answers.typed());
        // The name has been entered but the export may still be running; its message marks the
        // end, and only then are the files looked at.
        QTRY_COMPARE(w.meeting.rig.notifier.infos.size(), 1);
        QCOMPARE(w.meeting.rig.notifier.infos.last(),
                 QStringLiteral("Exported: ") + QDir::toNativeSeparators(out.filePath(written)));
        // With its signature beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 (QStringList{written, written + QStringLiteral(".minisig")}));
        // The first bytes show that the contents follow the name too: "%PDF-" for a PDF, the UTF-8
        // mark for a CSV.
        const QByteArray bytes = test::readFile(out.filePath(written));
        QVERIFY(
            bytes.startsWith(written.endsWith(QLatin1String(".pdf")) ? "%PDF-" : "\xEF\xBB\xBF"));
        QCOMPARE(formatChoice->currentIndex(), shown);
        // The folder is new and empty, so there is nothing to replace and nothing to ask.
        QVERIFY(answers.questions.isEmpty());
    }

    // The records file, reached in the dialog through a link named like an export and
    // confirmed: refused, untouched, and the console goes on writing to it.
    void theRecordsFileIsNeverAnExport()
    {
        Window w(false);
        const QString file = w.meeting.recordsFile();
        // Pending records are written out first, so the bytes read next are a settled state and a
        // later difference can only come from the export.
        w.meeting.rig->records().commit();
        const QByteArray before = test::readFile(file);
        QTemporaryDir out;
        const QString link = out.filePath(QStringLiteral("minutes.csv"));
        QVERIFY(QFile::link(file, link));
        // CSV fits the link's name, so the name is taken as it is and leads to the records file,
        // with no suffix added.
        test::control<QComboBox>(&w.window, "formatChoice")->setCurrentIndex(1);
        DialogAnswers answers(link);
        QTest::mouseClick(test::control<QPushButton>(&w.window, "exportMinutes"), Qt::LeftButton);
        QTRY_VERIFY(answers.typed());
        QTRY_COMPARE(w.meeting.rig.notifier.errors.size(), 1);
        QVERIFY2(w.meeting.rig.notifier.errors.last().startsWith(QStringLiteral("未导出：")),
                 qPrintable(w.meeting.rig.notifier.errors.last()));
        // A refusal must not be followed by the message of success.
        QVERIFY(w.meeting.rig.notifier.infos.isEmpty());
        QCOMPARE(test::readFile(file), before);
        // The link itself has to survive as well: an export that replaced it with a plain file
        // would leave the records' bytes unchanged and pass the check above.
        QVERIFY(QFileInfo(link).isSymLink());
        // Another meeting is recorded and committed, and the list then shows two, so the file can
        // still be written and read.
        w.meeting.rig->recorder().beginMeeting(QStringLiteral("after"), false, {}, true);
        w.meeting.rig->records().commit();
        w.window.refresh();
        QCOMPARE(test::control<QTableWidget>(&w.window, "meetingList")->rowCount(), 2);
    }

    // A long meeting: the export shows its progress, and cancelling it leaves no file.
    void cancelledExportLeavesNoFile()
    {
        Window w(false);
        records::Recorder &recorder = w.meeting.rig->recorder();
        recorder.beginMeeting(QStringLiteral("长会"), false, {}, true);
        // Units 0 to 39 report in turn, and the state flips each round: reports 0 to 39 are on, 40
        // to 79 off, and so on for 300 rounds. No report repeats its unit's last state. With the
        // meeting's beginning and end that makes the 12002 events counted below.
        for (int i = 0; i < 12000; ++i) {
            recorder.micReport(quint8(i % 40), (i / 40) % 2 == 0);
            w.meeting.rig.time.advance(1000);
        }
        recorder.endMeeting();
        // A refresh keeps the meeting chosen; the new one is chosen by hand.
        w.window.refresh();
        QCOMPARE(w.window.meeting(), std::optional<qint64>(1));
        w.window.chooseMeeting(2);
        QCOMPARE(w.window.meeting(), std::optional<qint64>(2));
        QCOMPARE(test::control<QTableView>(&w.window, "eventList")->model()->rowCount(), 12002);

        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("minutes.pdf"));
        // The operator presses Cancel as soon as the progress dialog is there: the loop turns
        // while the export runs, so the press is taken.
        bool sawProgress = false;
        // Has to be started before exportTo(), which returns only when the export is over. At
        // interval 0 it fires whenever the export lets the event loop turn.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto *p = w.window.findChild<QProgressDialog *>(QStringLiteral("exportProgress"));
            if (p && !sawProgress) {
                // Stays false if the dialog has the wrong modality or range. The dialog is
                // cancelled all the same, so the export ends and the check after it fails instead
                // of running through the whole meeting.
                sawProgress = p->windowModality() == Qt::WindowModal && p->maximum() == 1000;
                p->cancel();
            }
        });
        watcher.start(0);
        QVERIFY(!w.window.exportTo(reports::Report::Minutes, reports::Format::Pdf, file));
        QVERIFY(sawProgress);
        QVERIFY(!QFileInfo::exists(file));
        // The whole folder is looked at, so a partial file or a signature under another name would
        // show too.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{});
    }

    // The added button sits beside the designed ones, touching none, and opens the window.
    void theButtonOnTheConferencePage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Chinese") << false << QStringLiteral("会议记录");
        QTest::newRow("English") << true << QStringLiteral("Meeting records");
    }
    void theButtonOnTheConferencePage()
    {
        QFETCH(bool, english);
        QFETCH(QString, caption);
        test::ConsoleRig::Options options;
        options.startSim = false;
        options.virtualTime = true;
        // The console takes its language from this setting: 1 for English, 0 for Chinese.
        options.sysIni =
            english ? "[Language]\r\nsetlanguage=1\r\n" : "[Language]\r\nsetlanguage=0\r\n";
        test::ConsoleRig rig(options);
        QVERIFY(rig.valid());
        rig.start();
        ui::ConferencePage &page = *rig.console->conferencePage();
        auto *button = test::control<QPushButton>(&page, "RecordsButton");
        QCOMPARE(button->text(), caption);
        // Left, top, width and height: the button covers 611 to 747 across and 528 to 560 down.
        // geometry() is relative to the parent, so the comparisons below mean something only for
        // controls that share one.
        QCOMPARE(button->geometry(), QRect(611, 528, 137, 33));
        for (const char *designed : {"Button4", "Button5", "Button6", "Button9", "Button25",
                                     "Button10", "Button11", "Button18", "Button19"})
            QVERIFY(!test::control<QPushButton>(&page, designed)
                         ->geometry()
                         .intersects(button->geometry()));
        QVERIFY(!test::control<QScrollArea>(&page, "ScrollBox1")
                     ->geometry()
                     .intersects(button->geometry()));
        button->click();
        // Waits for the window to show, as it need not be up when click() returns.
        QTRY_VERIFY(rig.console->recordsWindow()->isVisible());
        rig.console->recordsWindow()->close();
        rig.console->loginDialog()->hide();
    }
};

// Q_OBJECT in a source file needs the moc file included after the class, as on the next line;
// without it the class's meta-object is undefined at link time.
TAVENRA_TEST(RecordsWindowTest)
#include "tst_recordswindow.moc"

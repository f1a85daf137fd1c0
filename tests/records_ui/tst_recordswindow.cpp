// The records window on a recorded meeting, and the button that opens it.
#include "records/recorder.h"
#include "records/texts.h"
#include "support/consolerig.h"
#include "support/registry.h"
#include "support/samplemeeting.h"
#include "ui/conferencepage.h"
#include "ui/recordswindow.h"
#include "ui/tform13.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tavenra;

namespace {

struct Window {
    explicit Window(bool english)
        : meeting(english),
          window(meeting.rig->language(), meeting.rig->records(), meeting.rig.notifier)
    {
        window.show();
    }
    int rowOf(records::Kind kind) const
    {
        const QAbstractItemModel *m = window.eventList->model();
        const QString name = records::Texts(meeting.english).kindName(kind);
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 1).data().toString() == name)
                return r;
        }
        return -1;
    }
    QStringList answerRows() const
    {
        QStringList rows;
        for (int r = 0; r < window.voteAnswers->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << window.voteAnswers->item(r, c)->text();
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }
    test::SampleMeeting meeting;
    ui::RecordsWindow window;
};

}  // namespace

class RecordsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captions_data()
    {
        QTest::addColumn<bool>("english");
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
        QCOMPARE((QStringList{r.windowTitle(), r.meetingsLabel->text(), r.kindLabel->text(),
                              r.voteBox->title(), r.exportVotes->text(), r.exportAttendance->text(),
                              r.exportSpeaking->text(), r.exportMinutes->text(),
                              r.refreshButton->text(), r.closeButton->text()}),
                 expected);
    }

    void meetingEventsAndAVoteByUnit()
    {
        Window w(false);
        ui::RecordsWindow &r = w.window;
        QCOMPARE(r.meetingList->rowCount(), 1);
        QCOMPARE(r.meetingList->item(0, 1)->text(), QStringLiteral("第一次全体会议"));
        QCOMPARE(r.meeting(), std::optional<qint64>(1));
        QCOMPARE(r.eventList->model()->rowCount(), 17);
        QCOMPARE(r.countLabel->text(), QStringLiteral("共 17 条"));

        const std::pair<records::KindGroup, int> filters[] = {
            {records::KindGroup::Speeches, 6}, {records::KindGroup::Votes, 3},
            {records::KindGroup::SignIns, 5},  {records::KindGroup::Login, 1},
            {records::KindGroup::Link, 0},     {records::KindGroup::All, 17}};
        for (const auto &[group, rows] : filters) {
            r.chooseGroup(group);
            QCOMPARE(r.eventList->model()->rowCount(), rows);
        }

        // Choosing the vote's end opens its answers, unit by unit.
        r.eventList->setCurrentIndex(
            r.eventList->model()->index(w.rowOf(records::Kind::VoteEnded), 0));
        QCOMPARE(w.answerRows(), (QStringList{QStringLiteral("3 张三 代表 同意"),
                                              QStringLiteral("5 李四 代表 不同意"),
                                              QStringLiteral("7 王五 主席 同意")}));
        QVERIFY2(
            r.voteSummary->text().contains(QStringLiteral("同意:2  不同意:1  弃权:0  不投票:1")),
            qPrintable(r.voteSummary->text()));
        // Any other event closes them again.
        r.eventList->setCurrentIndex(r.eventList->model()->index(w.rowOf(records::Kind::Login), 0));
        QCOMPARE(r.voteAnswers->rowCount(), 0);
    }

    void exportWritesAndTells()
    {
        Window w(true);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("minutes.csv"));
        QVERIFY(w.window.exportTo(reports::Report::Minutes, reports::Format::Csv, file));
        QVERIFY(QFileInfo(file).size() > 3);
        QCOMPARE(w.meeting.rig.notifier.infos.last(),
                 QStringLiteral("Exported: ") + QDir::toNativeSeparators(file));
    }

    // A long meeting: the export shows its progress, and cancelling it leaves no file.
    void cancelledExportLeavesNoFile()
    {
        Window w(false);
        records::Recorder &recorder = w.meeting.rig->recorder();
        recorder.beginMeeting(QStringLiteral("长会"), false, {}, true);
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
        QCOMPARE(w.window.eventList->model()->rowCount(), 12002);

        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("minutes.pdf"));
        // The operator presses Cancel as soon as the progress dialog is there: the loop turns
        // while the export runs, so the press is taken.
        bool sawProgress = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto *p = w.window.findChild<QProgressDialog *>(QStringLiteral("exportProgress"));
            if (p && !sawProgress) {
                sawProgress = p->windowModality() == Qt::WindowModal && p->maximum() == 1000;
                p->cancel();
            }
        });
        watcher.start(0);
        QVERIFY(!w.window.exportTo(reports::Report::Minutes, reports::Format::Pdf, file));
        QVERIFY(sawProgress);
        QVERIFY(!QFileInfo::exists(file));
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
        options.sysIni =
            english ? "[Language]\r\nsetlanguage=1\r\n" : "[Language]\r\nsetlanguage=0\r\n";
        test::ConsoleRig rig(options);
        QVERIFY(rig.valid());
        rig.start();
        ui::ConferencePage &page = *rig.console->conferencePage();
        QPushButton *button = page.RecordsButton;
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), QRect(611, 528, 137, 33));
        for (QPushButton *designed :
             {page.Button4, page.Button5, page.Button6, page.Button9, page.Button25, page.Button10,
              page.Button11, page.Button18, page.Button19})
            QVERIFY(!designed->geometry().intersects(button->geometry()));
        QVERIFY(!page.ScrollBox1->geometry().intersects(button->geometry()));
        button->click();
        QTRY_VERIFY(rig.console->recordsWindow()->isVisible());
        rig.console->recordsWindow()->close();
        rig.console->loginDialog()->hide();
    }
};

TAVENRA_TEST(RecordsWindowTest)
#include "tst_recordswindow.moc"

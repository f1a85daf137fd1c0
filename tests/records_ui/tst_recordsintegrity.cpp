// The records window shows each meeting as its records were found: intact, sealed after the
// fact, or broken at a named row; the list opens at once and the checks fill it in.
#include "records/recorder.h"
#include "records/store.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"
#include "support/samplemeeting.h"
#include "ui/recordswindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace tavenra;

namespace {

constexpr int IntegrityColumn = 5;

// Three meetings in a program folder: 1 recorded by an earlier version (sealed after the
// fact when the console opened the file), 2 whose events were changed afterwards with the
// sqlite3 shell, 3 recorded and sealed at its end. The console is still running.
struct ThreeMeetings {
    explicit ThreeMeetings(bool english) : rig(options(english))
    {
        const QString file = rig.file(QStringLiteral("records.db"));
        if (!test::writeFirstVersionRecords(file))
            qFatal("the earlier version's records could not be written");
        rig.time.advance(3600 * 1000);
        rig.units({3});
        rig->beginMeeting();
        rig->micPanel().toggleMic(3);
        rig.time.advance(60 * 1000);
        rig->micPanel().toggleMic(3);
        rig->recorder().endMeeting();
        rig->recorder().beginMeeting(QStringLiteral("Budget hearing"), english, {}, true);
        rig->recorder().endMeeting();
        rig->records().commit();
        test::sqliteFile(file, QStringLiteral("update events set unit = 5 where meeting = 2 and"
                                              " unit = 3 and kind = 6;"));
    }
    static test::CoreRig::Options options(bool english)
    {
        test::CoreRig::Options o;
        o.english = english;
        return o;
    }
    // The id of meeting 2's changed event.
    QString changedEvent() const
    {
        return test::recordRows(rig.file(QStringLiteral("records.db")),
                                QStringLiteral("select id from events where meeting = 2 and"
                                               " kind = 6"))
            .value(0);
    }
    test::CoreRig rig;
};

QStringList column(const QTableWidget *list, int c)
{
    QStringList cells;
    for (int r = 0; r < list->rowCount(); ++r)
        cells << list->item(r, c)->text();
    return cells;
}

}  // namespace

class RecordsIntegrityWindowTest : public QObject {
    Q_OBJECT
private slots:
    void eachMeetingShowsWhatItsCheckFound_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("shown");  // newest first; %1: the changed event
        QTest::addColumn<QString>("checking");
        QTest::addColumn<QString>("brokenLine");
        QTest::newRow("Chinese") << false
                                 << QStringList{"完好", "损坏：events 表第 %1 行", "事后封存"}
                                 << "检查中…"
                                 << "损坏：events 表第 %1 行与链不符";
        QTest::newRow("English") << true
                                 << QStringList{"Intact", "Broken at events row %1",
                                                "Sealed after the fact"}
                                 << "Checking…"
                                 << "Broken: events row %1 does not fit the chain";
    }
    void eachMeetingShowsWhatItsCheckFound()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, shown);
        QFETCH(QString, checking);
        QFETCH(QString, brokenLine);
        ThreeMeetings three(english);
        const QString changed = three.changedEvent();
        for (QString &s : shown)
            s.replace(QStringLiteral("%1"), changed);
        ui::RecordsWindow window(three.rig->language(), three.rig->records(), three.rig.notifier);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget *list = test::control<QTableWidget>(&window, "meetingList");
        QCOMPARE(list->rowCount(), 3);
        QTRY_VERIFY(!window.checking());
        QCOMPARE(column(list, IntegrityColumn), shown);
        QVERIFY(three.rig.notifier.errors.isEmpty());

        // The line under the list tells the chosen meeting's in full.
        window.chooseMeeting(2);
        auto *integrityLine = test::control<QLabel>(&window, "integrityLine");
        QVERIFY2(integrityLine->text().startsWith(brokenLine.arg(changed)),
                 qPrintable(integrityLine->text()));
        QCOMPARE(list->item(1, IntegrityColumn)->toolTip(), integrityLine->text());

        // Shown again, nothing has changed: the results stand. Refresh checks again.
        window.refresh();
        QCOMPARE(column(list, IntegrityColumn), shown);
        QTest::mouseClick(test::control<QPushButton>(&window, "refreshButton"), Qt::LeftButton);
        QCOMPARE(column(list, IntegrityColumn), QStringList(3, checking));
        QTRY_COMPARE(column(list, IntegrityColumn), shown);
    }

    // A long row name does not push the meeting's title out of sight: the column shows what
    // fits, the tip and the line under the list the whole finding.
    void aLongRowNameLeavesTheTitleWhole_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shortly");
        QTest::addColumn<QString>("whole");
        QTest::newRow("Chinese") << false << "第一次全体会议"
                                 << "损坏：vote_answers（表决 1，话筒 7）"
                                 << "损坏：封存后 vote_answers（表决 1，话筒 7）被删除了。";
        QTest::newRow("English") << true << "Plenary session"
                                 << "Broken at vote_answers (vote 1, unit 7)"
                                 << "Broken: vote_answers (vote 1, unit 7) was removed after the "
                                    "seal.";
    }
    void aLongRowNameLeavesTheTitleWhole()
    {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, shortly);
        QFETCH(QString, whole);
        test::SampleMeeting meeting(english);
        QCOMPARE(test::sqliteFile(meeting.recordsFile(),
                                  QStringLiteral("delete from vote_answers where unit = 7;")),
                 QString());
        ui::RecordsWindow window(meeting.rig->language(), meeting.rig->records(),
                                 meeting.rig.notifier);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.checking());
        QTableWidget *list = test::control<QTableWidget>(&window, "meetingList");
        QCOMPARE(list->rowCount(), 1);
        QTableWidgetItem *found = list->item(0, IntegrityColumn);
        QVERIFY2(found->text().endsWith(QChar(0x2026)) &&
                     shortly.startsWith(found->text().chopped(1)),
                 qPrintable(found->text()));
        QCOMPARE(found->toolTip(), whole);
        QCOMPARE(test::control<QLabel>(&window, "integrityLine")->text(), whole);
        QCOMPARE(list->item(0, 1)->text(), title);
        QVERIFY(list->columnWidth(1) >= list->fontMetrics().horizontalAdvance(title) + 7);
        const int last = list->columnCount() - 1;
        QVERIFY(list->columnViewportPosition(last) + list->columnWidth(last) <=
                list->viewport()->width());
    }

    // The list is there before a check ends, and the running meeting is checked again as it
    // grows.
    void listOpensBeforeTheChecksEnd()
    {
        ThreeMeetings three(true);
        three.rig->beginMeeting();
        ui::RecordsWindow window(three.rig->language(), three.rig->records(), three.rig.notifier);
        window.show();
        QTableWidget *list = test::control<QTableWidget>(&window, "meetingList");
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(column(list, IntegrityColumn), QStringList(4, QStringLiteral("Checking…")));
        QTRY_VERIFY(!window.checking());
        QCOMPARE(list->item(0, IntegrityColumn)->text(), QStringLiteral("Not sealed"));
        three.rig->micPanel().toggleMic(3);
        window.refresh();
        QCOMPARE(column(list, IntegrityColumn),
                 (QStringList{"Checking…", "Intact", "Broken at events row " + three.changedEvent(),
                              "Sealed after the fact"}));
        QTRY_COMPARE(list->item(0, IntegrityColumn)->text(), QStringLiteral("Not sealed"));
        three.rig->shutDown();
        window.refresh();
        QTRY_COMPARE(list->item(0, IntegrityColumn)->text(), QStringLiteral("Intact"));
    }
};

TAVENRA_TEST(RecordsIntegrityWindowTest)
#include "tst_recordsintegrity.moc"

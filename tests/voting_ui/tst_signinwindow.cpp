/*
 * Builds the sign-in window on a VotingWindows fixture and checks its texts, pie, count line and
 * grid against what the core behind it reports. Input comes from button clicks, from answers given
 * for single units, or from emitting gridRefreshed directly; results are read from widgets found
 * by object name. Bytes written are collected by the rig and compared as whole frames. Units are
 * set before the start, as the counts are measured against them, and answers follow the stop. A
 * method ending in _data supplies the rows for its namesake, which builds fresh windows for each
 * row.
 */
#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/mtdb.h"
#include "support/registry.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tavenra;
using test::VotingWindows;

namespace {

// Flattens the grid's model into one string per row, cells joined by '|', so that whole tables
// compare as string lists. It reads the model and not the painted view, so clipped cells still
// count in full. An empty cell keeps its separator: address 9 without name or identity gives
// "9||".
QStringList gridRows(QTableView *grid)
{
    QStringList rows;
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

// The sign-in window: its look, its buttons, and what it shows of those who signed in.
class SignInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowAtCreation_data()
    {
        QTest::addColumn<bool>("english");
        // QFETCH finds columns by name, but the strings inside texts are matched by position, so
        // their order has to stay that of the list built in the test.
        QTest::addColumn<QStringList>("texts");  // caption, heading, start, stop, chart title
        QTest::addColumn<QStringList>("pie");
        QTest::newRow("chinese") << false
                                 << QStringList{QStringLiteral("签到界面"),
                                                QStringLiteral("签到统计"),
                                                QStringLiteral("开始签到"),
                                                QStringLiteral("停止签到"),
                                                QStringLiteral("签到结果统计")}
                                 << QStringList{QStringLiteral("已签到=0"),
                                                QStringLiteral("未签到=0")};
        QTest::newRow("english") << true
                                 << QStringList{QStringLiteral("Signing"),
                                                QStringLiteral("Signing statistics"),
                                                QStringLiteral("Signing begin"),
                                                QStringLiteral("Signing stop"),
                                                QStringLiteral("Signing statistics")}
                                 << QStringList{QStringLiteral("Signed result=0"),
                                                QStringLiteral("Not sign=0")};
    }
    void windowAtCreation()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, pie);
        VotingWindows windows(VotingWindows::inEnglish(english));
        ui::SignInWindow &w = *windows.signInWindow;
        // The extra parentheses keep the commas inside the braces from being read as separate
        // arguments of the QCOMPARE macro.
        QCOMPARE((QStringList{w.windowTitle(), test::control<QLabel>(&w, "Label5")->text(),
                              test::control<QPushButton>(&w, "Button1")->text(),
                              test::control<QPushButton>(&w, "Button2")->text(),
                              test::pieChart(&w)->chart()->title()}),
                 texts);
        QCOMPARE(test::pieTexts(test::pieSeries(&w)), pie);
        // The count line stays empty until a start; only the pie shows zeros from the beginning.
        QVERIFY(test::control<QLabel>(&w, "Label2")->text().isEmpty());
        QCOMPARE(test::control<QTableView>(&w, "DBGrid1")->editTriggers(),
                 QAbstractItemView::NoEditTriggers);
    }

    void startShowsTheCountAndOpens()
    {
        VotingWindows w;
        // Five units give the expected count line its numbers: 0 signed in, 5 not.
        w.rig.units({3, 7, 12, 20, 21});
        QTest::mouseClick(test::control<QPushButton>(w.signInWindow.get(), "Button1"),
                          Qt::LeftButton);
        // take() has to empty the collected bytes as well as return them: the same call after the
        // stop click expects the stop frame alone. The two frames differ only in their fourth
        // byte, 04 for start and 05 for stop.
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF0904C2"));
        auto *heading = test::control<QLabel>(w.signInWindow.get(), "Label5");
        QCOMPARE(heading->text(), QStringLiteral("开始签到"));
        QCOMPARE(test::control<QLabel>(w.signInWindow.get(), "Label2")->text(),
                 QStringLiteral("签到：0     未签到；5"));
        QCOMPARE(test::pieChart(w.signInWindow.get())->chart()->title(),
                 QStringLiteral("签到结果"));
        // The pie keeps its creation labels and zeros here, so the 5 absent units appear in the
        // count line but not yet in the pie.
        QCOMPARE(test::pieTexts(test::pieSeries(w.signInWindow.get())),
                 (QStringList{QStringLiteral("已签到=0"), QStringLiteral("未签到=0")}));
        // The state reads 0 after the start click and 1 after the stop click, so it cannot be
        // taken as a plain "sign-in is open" flag.
        QCOMPARE(w.rig->signIn().state().SignInActive, 0);

        QTest::mouseClick(test::control<QPushButton>(w.signInWindow.get(), "Button2"),
                          Qt::LeftButton);
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF0905C2"));
        QCOMPARE(heading->text(), QStringLiteral("签到结束"));
        QCOMPARE(w.rig->signIn().state().SignInActive, 1);
        // Polling is on after the stop, which is why signedInUnitsAreListed gives its answers only
        // after calling stop().
        QVERIFY(w.rig->signIn().polling());
    }

    // The grid shows the rows the signal carries, under the query's column names; an empty
    // grid (a query that failed) shows nothing, not the rows before it.
    void gridShowsTheRowsCarried_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("chinese") << QStringList{QStringLiteral("话筒地址"), QStringLiteral("姓名"),
                                                QStringLiteral("身份")}
                                 << QStringList{QStringLiteral("3|张三|代表"),
                                                QStringLiteral("9||")};
        QTest::newRow("english") << QStringList{QStringLiteral("MICaddress"),
                                                QStringLiteral("Name"), QStringLiteral("Identity")}
                                 << QStringList{QStringLiteral("7|Li|Chairman")};
        // Differs from the failed query below: a query that ran but found nothing still brings its
        // column names, so the headers must stay.
        QTest::newRow("no rows") << QStringList{QStringLiteral("MICaddress"),
                                                QStringLiteral("Name"), QStringLiteral("Identity")}
                                 << QStringList{};
        QTest::newRow("failed query") << QStringList{} << QStringList{};
    }
    void gridShowsTheRowsCarried()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);
        VotingWindows w;
        auto *grid = test::control<QTableView>(w.signInWindow.get(), "DBGrid1");
        // Fills the grid once before the real case, so that rows or headers left over from an
        // earlier signal would show up in the comparison.
        participants::SignedInGrid before;
        before.columns = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        before.rows = {QVariantList{1, QStringLiteral("x"), QStringLiteral("y")}};
        emit w.rig->signIn().gridRefreshed(before);
        participants::SignedInGrid carried;
        carried.columns = columns;
        for (const QString &row : rows) {
            // split keeps empty parts, so "9||" gives the three cells "9", "" and "". Each row
            // text needs two separators, because the next line reads cells 0 to 2 without
            // checking.
            const QStringList cells = row.split(QLatin1Char('|'));
            carried.rows << QVariantList{cells[0].toInt(), cells[1], cells[2]};
        }
        emit w.rig->signIn().gridRefreshed(carried);
        QStringList headers;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, columns);
        QCOMPARE(gridRows(grid), rows);
        // Showing rows is display only: the signal must not cause any bytes to be written.
        QVERIFY(w.rig.written().isEmpty());
    }

    void signedInUnitsAreListed_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QStringList>("pie");
        QTest::addColumn<QStringList>("rows");
        // Of the five units 3, 5, 7, 12 and 20, three different ones answer (3, 7 and 12), which
        // leaves 2 absent. The list has only two rows, as unit 12 has no participant row to join.
        QTest::newRow("chinese") << false << QStringLiteral("签到：3     未签到；2")
                                 << QStringList{QStringLiteral("签到=3"),
                                                QStringLiteral("未签到=2")}
                                 << QStringList{QStringLiteral("3|张三|代表"),
                                                QStringLiteral("7|李四|主席")};
        QTest::newRow("english") << true << QStringLiteral("Attendance：3     No attendance；2")
                                 << QStringList{QStringLiteral("Attendance=3"),
                                                QStringLiteral("No attendance=2")}
                                 << QStringList{QStringLiteral("3|Zhang|Delegate"),
                                                QStringLiteral("7|Li|Chairman")};
    }
    void signedInUnitsAreListed()
    {
        QFETCH(bool, english);
        QFETCH(QString, countLine);
        QFETCH(QStringList, pie);
        QFETCH(QStringList, rows);
        // Both language tables are edited in the one script, so the same database serves the
        // Chinese and the English row; which names appear depends on the language alone.
        VotingWindows w(VotingWindows::inEnglish(english));
        // Participants for units 3, 5 and 7 only: unit 12 has no row.
        const QString made = test::sqlite(
            w.rig.dir.path(),
            QStringLiteral("delete from mt1 where 话筒地址 not in (3,5,7);"
                           "delete from mt2 where MICaddress not in (3,5,7);"
                           "update mt1 set 姓名='张三', 身份='代表' where 话筒地址=3;"
                           "update mt1 set 姓名='李四', 身份='主席' where 话筒地址=7;"
                           "update mt2 set Name='Zhang', Identity='Delegate' where MICaddress=3;"
                           "update mt2 set Name='Li', Identity='Chairman' where MICaddress=7;"));
        // The helper reports failure in its returned text, so the prefix is checked here;
        // otherwise a broken script would only show later as wrong grid rows.
        QVERIFY2(!made.startsWith(QLatin1String("ERROR")), qPrintable(made));
        w.rig.units({3, 5, 7, 12, 20});
        w.signInWindow->start();
        w.signInWindow->stop();
        w.answer(3, 1);
        w.answer(7, 1);
        w.answer(7, 1);  // the same unit again
        // Unit 12 raises the count to 3 although the grid cannot list it: the count follows the
        // units, the grid follows the participants.
        w.answer(12, 1);

        QVERIFY2(w.rig.notifier.errors.isEmpty(), qPrintable(w.rig.notifier.errors.join('\n')));
        QCOMPARE(test::control<QLabel>(w.signInWindow.get(), "Label2")->text(), countLine);
        QCOMPARE(test::pieTexts(test::pieSeries(w.signInWindow.get())), pie);
        auto *grid = test::control<QTableView>(w.signInWindow.get(), "DBGrid1");
        QCOMPARE(gridRows(grid), rows);
        // At least the layout's widths, and every header and cell whole ("MICaddress", not
        // "ICaddre").
        QHeaderView *header = grid->horizontalHeader();
        // One least width per column, in grid order; the loop bound of 3 has to match this array.
        const int least[] = {50, 70, 70};
        for (int c = 0; c < 3; ++c) {
            const int width = grid->columnWidth(c);
            QVERIFY(width >= least[c]);
            QVERIFY2(width >= header->sectionSizeHint(c), qPrintable(QString::number(c)));
            QAbstractItemModel *model = grid->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString cell = model->index(r, c).data().toString();
                // Strictly less, so at least one pixel is left beside the longest cell text.
                QVERIFY(grid->fontMetrics().horizontalAdvance(cell) < width);
            }
        }
    }
};

// The test class is declared in this source file, so its moc output is included at the end, after
// the class is known.
TAVENRA_TEST(SignInWindowTest)

#include "tst_signinwindow.moc"

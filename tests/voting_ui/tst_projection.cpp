/*
 * Drives the voting page and the projection together and reads the outcome back from child widgets
 * looked up by object name, so renaming a widget breaks its lookup here. Clicks on the page's
 * project button show and hide the projection, while votes and speech modes reach it through
 * objects the rig holds. The wrapping test runs each vote as startVote(), a step of virtual time,
 * the units' answers and a run until idle, in that order. Geometry is read there only once the
 * window is exposed and layout events have run. Each test builds its own windows, so none depends
 * on another.
 */
#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/registry.h"
#include "ui/fonts.h"
#include "ui/speechmodedialog.h"

#include <QChart>
#include <QChartView>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace tavenra;
using test::VotingWindows;

// The projection window: how it looks, how the page shows and hides it, what it draws.
class ProjectionTest : public QObject {
    Q_OBJECT
private slots:
    void windowAtCreation()
    {
        VotingWindows windows;
        ui::ProjectionWindow &w = *windows.projection;
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowTitle(), QStringLiteral("表决内容"));
        QCOMPARE(w.size(), QSize(1199, 725));
        auto *titleLine = test::control<QLabel>(&w, "Label5");
        auto *statusLine = test::control<QLabel>(&w, "Label1");
        auto *resultLine = test::control<QLabel>(&w, "Label2");
        auto *clockLine = test::control<QLabel>(&w, "Label4");
        auto *clockTimer = test::control<QTimer>(&w, "Timer3");
        QCOMPARE(titleLine->text(), QStringLiteral("表决大会"));
        QVERIFY(statusLine->text().isEmpty());
        QVERIFY(resultLine->text().isEmpty());
        for (QLabel *l : {statusLine, resultLine, clockLine, titleLine}) {
            QCOMPARE(l->alignment(), Qt::AlignCenter);
            QVERIFY(!l->autoFillBackground());
        }
        QCOMPARE(titleLine->font().pixelSize(), 29);
        QVERIFY(titleLine->font().bold());
        // Only the families are compared, so the 12 passed to kaiFont() has no bearing on the
        // title's size.
        QCOMPARE(titleLine->font().families(), ui::kaiFont(12).families());
        QCOMPARE(clockLine->font().pixelSize(), 24);
        // Pie mode once: four points of value 0, empty option labels.
        QCOMPARE(test::pieTexts(test::pieSeries(&w)),
                 (QStringList{QStringLiteral("=0"), QStringLiteral("=0"), QStringLiteral("=0"),
                              QStringLiteral("不投票=0")}));
        QCOMPARE(test::pieChart(&w)->chart()->title(), QStringLiteral("表决结果统计"));
        // The projection has not been shown yet, so isVisible() would be false for every child.
        // isVisibleTo() asks whether the chart would appear if the window did.
        QVERIFY(!test::barChart(&w)->isVisibleTo(&w));
        // The clock timer already runs while the window is hidden; showing the projection is not
        // what starts it.
        QVERIFY(clockTimer->isActive());
        QCOMPARE(clockTimer->interval(), 1000);
    }

    void projectButtonToggles()
    {
        VotingWindows w;
        QVERIFY(!w.projection->isVisible());
        auto *projectButton = test::control<QPushButton>(w.page.get(), "Button20");
        QTest::mouseClick(projectButton, Qt::LeftButton);
        QVERIFY(w.projection->projecting());
        QVERIFY(w.projection->isVisible());
        // The state is tested as a bit, because an active window carries a further flag beside the
        // maximized one.
        QVERIFY(w.projection->windowState() & Qt::WindowMaximized);
        QVERIFY(projectButton->isChecked());
        QTest::mouseClick(projectButton, Qt::LeftButton);
        QVERIFY(!w.projection->projecting());
        QVERIFY(!w.projection->isVisible());
        QVERIFY(!projectButton->isChecked());
        // Hidden, it is still drawn into.
        w.rig.units({1});
        w.page->startVote();
        w.answer(1, 2);
        // Unit 1 pressed key 2, so the second count is 1. No option text was typed, which leaves
        // nothing before the first three colons, and the only unit has answered, so the last count
        // is 0.
        QCOMPARE(test::control<QLabel>(w.projection.get(), "Label2")->text(),
                 QStringLiteral(":0  :1  :0  不投票:0"));
    }

    // This machine has one screen: the window covers the console, so Escape, a double-click
    // anywhere on it and a close request each hide it as the project button does, and the
    // button follows. A hint says so while it covers the console.
    void oneScreenLetsTheOperatorBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("english");
        // Four ways back in two languages give eight rows. The test body branches on these
        // strings, so a new or reworded entry needs its branch checked: whatever is neither
        // "escape" nor "close" is taken as a double-click, on the title unless it ends in "chart".
        for (const char *how :
             {"escape", "double-click on the chart", "double-click on the title", "close"}) {
            QTest::addRow("%s, chinese", how) << QString::fromLatin1(how) << false;
            QTest::addRow("%s, english", how) << QString::fromLatin1(how) << true;
        }
    }
    void oneScreenLetsTheOperatorBack()
    {
        QFETCH(QString, how);
        QFETCH(bool, english);
        const test::QuietRelayout quiet;
        VotingWindows w(VotingWindows::inEnglish(english));
        // The hint and the ways back are checked for a projection that covers the console. With a
        // second screen the test stops here instead of failing later on the hint.
        QCOMPARE(QGuiApplication::screens().size(), 1);
        QVERIFY(ui::ProjectionWindow::coversConsole());
        auto *projectButton = test::control<QPushButton>(w.page.get(), "Button20");
        QTest::mouseClick(projectButton, Qt::LeftButton);
        // The hint's visibility and the input sent below need a window that is really on the
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.projection.get()));
        const auto *hint = test::control<QLabel>(w.projection.get(), "hint");
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(),
                 english ? QStringLiteral("Press Esc or double-click here to return to the console")
                         : QStringLiteral("按 Esc 键或双击此处返回控制台"));
        if (how == QLatin1String("escape")) {
            QTest::keyClick(w.projection.get(), Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            w.projection->close();
        } else {
            // The double-click goes to a child widget, not to the window, so it also proves that
            // children pass it on. A chart view takes its mouse input at its viewport, hence that
            // target.
            QWidget *target =
                how.endsWith(QLatin1String("chart"))
                    ? test::pieChart(w.projection.get())->viewport()
                    : static_cast<QWidget *>(test::control<QLabel>(w.projection.get(), "Label5"));
            QTest::mouseDClick(target, Qt::LeftButton);
        }
        // Every way back must leave the same state. The close request in particular may only hide
        // the window, since the same object is shown again below.
        QVERIFY(!w.projection->projecting());
        QVERIFY(!w.projection->isVisible());
        QVERIFY(!projectButton->isChecked());
        // The button shows it again, as before.
        QTest::mouseClick(projectButton, Qt::LeftButton);
        QVERIFY(w.projection->projecting());
        QVERIFY(w.projection->isVisible());
        QVERIFY(projectButton->isChecked());
        QTest::mouseClick(projectButton, Qt::LeftButton);
        QVERIFY(!w.projection->isVisible());
    }

    // Long option texts and a long decision line: the window keeps the size of its screen,
    // the result and decision lines wrap inside it, the chart's marks stay on the chart, and
    // the next vote, with short texts, lays out as any vote does.
    void longLinesWrapWithinTheScreen_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void longLinesWrapWithinTheScreen()
    {
        QFETCH(bool, english);
        const test::QuietRelayout quiet;
        VotingWindows w(VotingWindows::inEnglish(english));
        w.rig.units({1, 2, 3, 4, 5, 6});
        voting::VoteRules r;
        // These rules serve to produce a decision line beside the result line; both have to wrap
        // inside the window.
        r.decide = true;
        r.quorum = voting::Quorum::Percent;
        r.quorumPercent = 60;
        r.majority = voting::Majority::TwoThirds;
        r.base = voting::Base::Present;
        r.signedInOnly = true;
        w.rig->ruleBook().change(r);
        w.rig->signIn().start();
        // Units sign in by answering after stop(). Units 1 to 4 do so; 5 and 6 stay silent and are
        // not signed in when the vote starts.
        w.rig->signIn().stop();
        for (int unit : {1, 2, 3, 4})
            w.answer(unit, 1);
        // Finishes the sign-in's pending work before the vote, so that its answers do not mix with
        // the vote's.
        w.rig.time.runUntilIdle();

        auto *projectButton = test::control<QPushButton>(w.page.get(), "Button20");
        QTest::mouseClick(projectButton, Qt::LeftButton);
        ui::ProjectionWindow &form = *w.projection;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Taken before any long text is set, as the measure for both votes: a label that pushed
        // the window wider or taller would show as a difference.
        const QRect screen = form.screen()->geometry();
        const QString long1 = english
                                  ? QStringLiteral("Approve the amended budget of the city "
                                                   "transport department for the coming year")
                                  : QStringLiteral("同意市交通局下一年度经修订的预算草案及其全部"
                                                   "附件中所列的各项支出安排");
        const QString long2 = english
                                  ? QStringLiteral("Send the amended budget back to the finance "
                                                   "committee for another reading")
                                  : QStringLiteral("将修订后的预算草案退回财政委员会重新审议并"
                                                   "在下次会议上再次表决");
        w.typeOptions(QStringLiteral("预算"), long1, long2, QStringLiteral("弃权"));
        test::control<QSpinBox>(w.page.get(), "SpinEdit3")->setValue(2);
        w.page->startVote();
        // Moves the virtual clock by 2000 + 1200 = 3200 ms before the units answer, without
        // waiting that long in real time.
        w.rig.time.advance(2000 + 6 * 200);
        for (auto [unit, key] : {std::pair{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 1}, {6, 1}})
            w.answer(unit, key);
        w.rig.time.runUntilIdle();
        // Only the existence of a decision matters here, not which way it went: without one there
        // is no decision line to measure.
        QVERIFY(w.rig->vote().decided());
        // Lets queued layout requests run before any geometry is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(form.geometry(), screen);
        auto *resultLine = test::control<QLabel>(&form, "Label2");
        auto *decisionLine = test::control<QLabel>(&form, "DecisionLine");
        auto *titleLine = test::control<QLabel>(&form, "Label5");
        for (QLabel *line : {resultLine, decisionLine}) {
            QVERIFY(line->isVisible());
            // A label's own position is relative to its parent, so it is mapped to the window
            // before the two rectangles are compared.
            const QRect box(line->mapTo(&form, QPoint(0, 0)), line->size());
            QVERIFY2(form.rect().contains(box), qPrintable(line->objectName()));
            // Wrapped, and tall enough for every line of it.
            QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) > line->width());
            QVERIFY(line->height() >= line->heightForWidth(line->width()));
        }
        // The decision line keeps clear of the result line, and the title of both.
        QVERIFY(decisionLine->mapTo(&form, QPoint(0, 0)).y() >=
                resultLine->mapTo(&form, QPoint(0, resultLine->height())).y());
        QVERIFY(titleLine->height() >= titleLine->heightForWidth(titleLine->width()));
        const QChartView *pie = test::pieChart(&form);
        for (const test::ShownMark &m : test::shownMarks(pie))
            QVERIFY2(QRectF(pie->rect()).contains(m.box), qPrintable(m.text));

        // The next vote, short texts: the window as it was, the result line one line again
        // and the band only as tall as its lines.
        w.typeOptions(QStringLiteral("预算"), QStringLiteral("赞成"), QStringLiteral("反对"),
                      QStringLiteral("弃权"));
        // The same windows and rules are used again, so any height left over from the long texts
        // would show in the checks below.
        w.page->startVote();
        w.rig.time.advance(2000 + 6 * 200);
        for (int unit : {1, 2, 3, 4})
            w.answer(unit, 1);
        w.rig.time.runUntilIdle();
        QCoreApplication::processEvents();
        QCOMPARE(form.geometry(), screen);
        QCOMPARE(resultLine->height(), ui::ProjectionWindow::ResultHeight);
        QWidget *band = form.findChild<QWidget *>(QStringLiteral("Panel1"));
        // The band's height is the fixed upper part plus whatever the decision line's parent takes
        // now, so it has to shrink along with that parent.
        QCOMPARE(band->height(),
                 ui::ProjectionWindow::UpperBand + decisionLine->parentWidget()->height());
        // DecisionHeight is a lower limit, not a fixed height: a decision that still wraps at this
        // width gets the larger height its lines need.
        QCOMPARE(decisionLine->height(), qMax(ui::ProjectionWindow::DecisionHeight,
                                              decisionLine->heightForWidth(decisionLine->width())));
        QTest::mouseClick(projectButton, Qt::LeftButton);
    }

    void titleSizeFollowsTheSlider()
    {
        VotingWindows w;
        auto *titleSizeSlider = test::control<QSlider>(w.page.get(), "TrackBar1");
        QCOMPARE(titleSizeSlider->minimum(), 15);
        QCOMPARE(titleSizeSlider->maximum(), 50);
        QCOMPARE(titleSizeSlider->value(), 22);
        auto *titleLine = test::control<QLabel>(w.projection.get(), "Label5");
        // The title starts with a size in pixels and the slider then sets one in points. QFont
        // reports -1 for the unit that was not used, so the two checks cannot share one getter.
        QCOMPARE(titleLine->font().pixelSize(), 29);
        // 40 lies within the slider's 15 to 50; a value outside would be clamped and the
        // comparison below would fail.
        titleSizeSlider->setValue(40);
        QCOMPARE(titleLine->font().pointSize(), 40);
    }

    void speechModeTextGoesToTheStatusLine()
    {
        VotingWindows w;
        w.projection->setStatusLine(QStringLiteral("选择限制发言人数"));
        QCOMPARE(test::control<QLabel>(w.projection.get(), "Label1")->text(),
                 QStringLiteral("选择限制发言人数"));
    }

    // The mode chosen in the speech mode dialog puts its prompt on the projection, as the
    // console wires the two.
    void speechModePromptReachesTheStatusLine()
    {
        VotingWindows w;
        // The dialog is handed no projection, only the rig's language, speech mode and notifier,
        // so the prompt has to reach the status line through those shared objects.
        ui::SpeechModeDialog dialog(w.rig->language(), w.rig->speechMode(), w.rig.notifier);
        const auto *statusLine = test::control<QLabel>(w.projection.get(), "Label1");
        test::control<QRadioButton>(&dialog, "RadioButton3")->click();
        QCOMPARE(statusLine->text(), QStringLiteral("选择限制发言人数"));
        // The second choice must replace the first prompt, not add to it.
        test::control<QRadioButton>(&dialog, "RadioButton2")->click();
        QCOMPARE(statusLine->text(), QStringLiteral("选择先进先出发言人数"));
    }

    void clockInBothViews()
    {
        VotingWindows w;
        // Calling the tick directly spares the test a wait for the one-second timer.
        w.projection->clockTick();
        // The time of day is optional, so a date alone matches too; the anchors reject any text
        // before or after.
        const QRegularExpression format(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
        auto *projectionClockLine = test::control<QLabel>(w.projection.get(), "Label4");
        QVERIFY(format.match(projectionClockLine->text()).hasMatch());
        // One tick has to fill both labels with the same text, so the page and the projection
        // cannot show different seconds.
        QCOMPARE(test::control<QLabel>(w.page.get(), "Label4")->text(),
                 projectionClockLine->text());
    }
};

TAVENRA_TEST(ProjectionTest)

#include "tst_projection.moc"

#include "voting_ui/windows.h"

#include "support/registry.h"
#include "ui/fonts.h"

#include <QChart>
#include <QChartView>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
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
        QCOMPARE(w.titleLine->text(), QStringLiteral("表决大会"));
        QVERIFY(w.statusLine->text().isEmpty());
        QVERIFY(w.resultLine->text().isEmpty());
        for (QLabel *l : {w.statusLine, w.resultLine, w.clockLine, w.titleLine}) {
            QCOMPARE(l->alignment(), Qt::AlignCenter);
            QVERIFY(!l->autoFillBackground());
        }
        QCOMPARE(w.titleLine->font().pixelSize(), 29);
        QVERIFY(w.titleLine->font().bold());
        QCOMPARE(w.titleLine->font().families(), ui::kaiFont(12).families());
        QCOMPARE(w.clockLine->font().pixelSize(), 24);
        // Pie mode once: four points of value 0, empty option labels.
        QCOMPARE(test::pieTexts(w.view().pieSeries),
                 (QStringList{QStringLiteral("=0"), QStringLiteral("=0"), QStringLiteral("=0"),
                              QStringLiteral("不投票=0")}));
        QCOMPARE(w.view().pieChart->chart()->title(), QStringLiteral("表决结果统计"));
        QVERIFY(!w.view().barChart->isVisibleTo(&w));
        QVERIFY(w.clockTimer->isActive());
        QCOMPARE(w.clockTimer->interval(), 1000);
    }

    void projectButtonToggles()
    {
        VotingWindows w;
        QVERIFY(!w.projection->isVisible());
        QTest::mouseClick(w.page->projectButton, Qt::LeftButton);
        QCOMPARE(w.projection->projecting, 1);
        QVERIFY(w.projection->isVisible());
        QVERIFY(w.projection->windowState() & Qt::WindowMaximized);
        QVERIFY(w.page->projectButton->isChecked());
        QTest::mouseClick(w.page->projectButton, Qt::LeftButton);
        QCOMPARE(w.projection->projecting, 0);
        QVERIFY(!w.projection->isVisible());
        QVERIFY(!w.page->projectButton->isChecked());
        // Hidden, it is still drawn into.
        w.rig.units({1});
        w.page->startVote();
        w.answer(1, 2);
        QCOMPARE(w.projection->resultLine->text(), QStringLiteral(":0  :1  :0  不投票:0"));
    }

    // This machine has one screen: the window covers the console, so Escape, a double-click
    // anywhere on it and a close request each hide it as the project button does, and the
    // button follows. A hint says so while it covers the console.
    void oneScreenLetsTheOperatorBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("english");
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
        QCOMPARE(QGuiApplication::screens().size(), 1);
        QVERIFY(ui::ProjectionWindow::coversConsole());
        QTest::mouseClick(w.page->projectButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w.projection.get()));
        QVERIFY(w.projection->hint()->isVisible());
        QCOMPARE(w.projection->hint()->text(),
                 english ? QStringLiteral("Press Esc or double-click here to return to the console")
                         : QStringLiteral("按 Esc 键或双击此处返回控制台"));
        if (how == QLatin1String("escape")) {
            QTest::keyClick(w.projection.get(), Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            w.projection->close();
        } else {
            QWidget *target = how.endsWith(QLatin1String("chart"))
                                  ? w.projection->view().pieChart->viewport()
                                  : static_cast<QWidget *>(w.projection->titleLine);
            QTest::mouseDClick(target, Qt::LeftButton);
        }
        QCOMPARE(w.projection->projecting, 0);
        QVERIFY(!w.projection->isVisible());
        QVERIFY(!w.page->projectButton->isChecked());
        // The button shows it again, as before.
        QTest::mouseClick(w.page->projectButton, Qt::LeftButton);
        QCOMPARE(w.projection->projecting, 1);
        QVERIFY(w.projection->isVisible());
        QVERIFY(w.page->projectButton->isChecked());
        QTest::mouseClick(w.page->projectButton, Qt::LeftButton);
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
        r.decide = true;
        r.quorum = voting::Quorum::Percent;
        r.quorumPercent = 60;
        r.majority = voting::Majority::TwoThirds;
        r.base = voting::Base::Present;
        r.signedInOnly = true;
        w.rig->ruleBook().change(r);
        w.rig->signIn().start();
        w.rig->signIn().stop();
        for (int unit : {1, 2, 3, 4})
            w.answer(unit, 1);
        w.rig.time.runUntilIdle();

        QTest::mouseClick(w.page->projectButton, Qt::LeftButton);
        ui::ProjectionWindow &form = *w.projection;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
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
        w.page->durationBox->setValue(2);
        w.page->startVote();
        w.rig.time.advance(2000 + 6 * 200);
        for (auto [unit, key] : {std::pair{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 1}, {6, 1}})
            w.answer(unit, key);
        w.rig.time.runUntilIdle();
        QVERIFY(w.rig->vote().decided());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(form.geometry(), screen);
        for (QLabel *line : {form.resultLine, form.decisionLine}) {
            QVERIFY(line->isVisible());
            const QRect box(line->mapTo(&form, QPoint(0, 0)), line->size());
            QVERIFY2(form.rect().contains(box), qPrintable(line->objectName()));
            // Wrapped, and tall enough for every line of it.
            QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) > line->width());
            QVERIFY(line->height() >= line->heightForWidth(line->width()));
        }
        // The decision line keeps clear of the result line, and the title of both.
        QVERIFY(form.decisionLine->mapTo(&form, QPoint(0, 0)).y() >=
                form.resultLine->mapTo(&form, QPoint(0, form.resultLine->height())).y());
        QVERIFY(form.titleLine->height() >=
                form.titleLine->heightForWidth(form.titleLine->width()));
        const QChartView *pie = form.view().pieChart;
        for (const test::ShownMark &m : test::shownMarks(pie))
            QVERIFY2(QRectF(pie->rect()).contains(m.box), qPrintable(m.text));

        // The next vote, short texts: the window as it was, the result line one line again
        // and the band only as tall as its lines.
        w.typeOptions(QStringLiteral("预算"), QStringLiteral("赞成"), QStringLiteral("反对"),
                      QStringLiteral("弃权"));
        w.page->startVote();
        w.rig.time.advance(2000 + 6 * 200);
        for (int unit : {1, 2, 3, 4})
            w.answer(unit, 1);
        w.rig.time.runUntilIdle();
        QCoreApplication::processEvents();
        QCOMPARE(form.geometry(), screen);
        QCOMPARE(form.resultLine->height(), ui::ProjectionWindow::ResultHeight);
        QWidget *band = form.findChild<QWidget *>(QStringLiteral("Panel1"));
        QCOMPARE(band->height(),
                 ui::ProjectionWindow::UpperBand + form.decisionLine->parentWidget()->height());
        QCOMPARE(form.decisionLine->height(),
                 qMax(ui::ProjectionWindow::DecisionHeight,
                      form.decisionLine->heightForWidth(form.decisionLine->width())));
        QTest::mouseClick(w.page->projectButton, Qt::LeftButton);
    }

    void titleSizeFollowsTheSlider()
    {
        VotingWindows w;
        QCOMPARE(w.page->titleSizeSlider->minimum(), 15);
        QCOMPARE(w.page->titleSizeSlider->maximum(), 50);
        QCOMPARE(w.page->titleSizeSlider->value(), 22);
        QCOMPARE(w.projection->titleLine->font().pixelSize(), 29);
        w.page->titleSizeSlider->setValue(40);
        QCOMPARE(w.projection->titleLine->font().pointSize(), 40);
    }

    void speechModeTextGoesToTheStatusLine()
    {
        VotingWindows w;
        w.projection->setStatusLine(QStringLiteral("选择限制发言人数"));
        QCOMPARE(w.projection->statusLine->text(), QStringLiteral("选择限制发言人数"));
    }

    void clockInBothViews()
    {
        VotingWindows w;
        w.projection->clockTick();
        const QRegularExpression format(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
        QVERIFY(format.match(w.projection->clockLine->text()).hasMatch());
        QCOMPARE(w.page->clockLine->text(), w.projection->clockLine->text());
    }
};

TAVENRA_TEST(ProjectionTest)

#include "tst_projection.moc"

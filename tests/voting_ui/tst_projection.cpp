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
        ui::TForm16 &w = *windows.form16;
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowTitle(), QStringLiteral("表决内容"));
        QCOMPARE(w.size(), QSize(1199, 725));
        QCOMPARE(w.Label5->text(), QStringLiteral("表决大会"));
        QVERIFY(w.Label1->text().isEmpty());
        QVERIFY(w.Label2->text().isEmpty());
        for (QLabel *l : {w.Label1, w.Label2, w.Label4, w.Label5}) {
            QCOMPARE(l->alignment(), Qt::AlignCenter);
            QVERIFY(!l->autoFillBackground());
        }
        QCOMPARE(w.Label5->font().pixelSize(), 29);
        QVERIFY(w.Label5->font().bold());
        QCOMPARE(w.Label5->font().families(), ui::kaiFont(12).families());
        QCOMPARE(w.Label4->font().pixelSize(), 24);
        // Pie mode once: four points of value 0, empty option labels.
        QCOMPARE(test::pieTexts(w.view().Series1),
                 (QStringList{QStringLiteral("=0"), QStringLiteral("=0"), QStringLiteral("=0"),
                              QStringLiteral("不投票=0")}));
        QCOMPARE(w.view().Chart1->chart()->title(), QStringLiteral("表决结果统计"));
        QVERIFY(!w.view().Chart2->isVisibleTo(&w));
        QVERIFY(w.Timer3->isActive());
        QCOMPARE(w.Timer3->interval(), 1000);
    }

    void projectButtonToggles()
    {
        VotingWindows w;
        QVERIFY(!w.form16->isVisible());
        QTest::mouseClick(w.page->Button20, Qt::LeftButton);
        QCOMPARE(w.form16->ProjectionShown, 1);
        QVERIFY(w.form16->isVisible());
        QVERIFY(w.form16->windowState() & Qt::WindowMaximized);
        QVERIFY(w.page->Button20->isChecked());
        QTest::mouseClick(w.page->Button20, Qt::LeftButton);
        QCOMPARE(w.form16->ProjectionShown, 0);
        QVERIFY(!w.form16->isVisible());
        QVERIFY(!w.page->Button20->isChecked());
        // Hidden, it is still drawn into.
        w.rig.units({1});
        w.page->Button1Click();
        w.answer(1, 2);
        QCOMPARE(w.form16->Label2->text(), QStringLiteral(":0  :1  :0  不投票:0"));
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
        QVERIFY(ui::TForm16::coversConsole());
        QTest::mouseClick(w.page->Button20, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w.form16.get()));
        QVERIFY(w.form16->hint()->isVisible());
        QCOMPARE(w.form16->hint()->text(),
                 english ? QStringLiteral("Press Esc or double-click here to return to the console")
                         : QStringLiteral("按 Esc 键或双击此处返回控制台"));
        if (how == QLatin1String("escape")) {
            QTest::keyClick(w.form16.get(), Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            w.form16->close();
        } else {
            QWidget *target = how.endsWith(QLatin1String("chart"))
                                  ? w.form16->view().Chart1->viewport()
                                  : static_cast<QWidget *>(w.form16->Label5);
            QTest::mouseDClick(target, Qt::LeftButton);
        }
        QCOMPARE(w.form16->ProjectionShown, 0);
        QVERIFY(!w.form16->isVisible());
        QVERIFY(!w.page->Button20->isChecked());
        // The button shows it again, as before.
        QTest::mouseClick(w.page->Button20, Qt::LeftButton);
        QCOMPARE(w.form16->ProjectionShown, 1);
        QVERIFY(w.form16->isVisible());
        QVERIFY(w.page->Button20->isChecked());
        QTest::mouseClick(w.page->Button20, Qt::LeftButton);
        QVERIFY(!w.form16->isVisible());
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
        w.rig->ruleBook().change(r, w.rig->sysIni());
        w.rig->signIn().Button1Click();
        w.rig->signIn().Button2Click();
        for (int unit : {1, 2, 3, 4})
            w.answer(unit, 1);
        w.rig.time.runUntilIdle();

        QTest::mouseClick(w.page->Button20, Qt::LeftButton);
        ui::TForm16 &form = *w.form16;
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
        w.page->SpinEdit3->setValue(2);
        w.page->Button1Click();
        w.rig.time.advance(2000 + 6 * 200);
        for (auto [unit, key] : {std::pair{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 1}, {6, 1}})
            w.answer(unit, key);
        w.rig.time.runUntilIdle();
        QVERIFY(w.rig->vote().decided());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(form.geometry(), screen);
        for (QLabel *line : {form.Label2, form.DecisionLine}) {
            QVERIFY(line->isVisible());
            const QRect box(line->mapTo(&form, QPoint(0, 0)), line->size());
            QVERIFY2(form.rect().contains(box), qPrintable(line->objectName()));
            // Wrapped, and tall enough for every line of it.
            QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) > line->width());
            QVERIFY(line->height() >= line->heightForWidth(line->width()));
        }
        // The decision line keeps clear of the result line, and the title of both.
        QVERIFY(form.DecisionLine->mapTo(&form, QPoint(0, 0)).y() >=
                form.Label2->mapTo(&form, QPoint(0, form.Label2->height())).y());
        QVERIFY(form.Label5->height() >= form.Label5->heightForWidth(form.Label5->width()));
        const QChartView *pie = form.view().Chart1;
        for (const test::ShownMark &m : test::shownMarks(pie))
            QVERIFY2(QRectF(pie->rect()).contains(m.box), qPrintable(m.text));

        // The next vote, short texts: the window as it was, the result line one line again
        // and the band only as tall as its lines.
        w.typeOptions(QStringLiteral("预算"), QStringLiteral("赞成"), QStringLiteral("反对"),
                      QStringLiteral("弃权"));
        w.page->Button1Click();
        w.rig.time.advance(2000 + 6 * 200);
        for (int unit : {1, 2, 3, 4})
            w.answer(unit, 1);
        w.rig.time.runUntilIdle();
        QCoreApplication::processEvents();
        QCOMPARE(form.geometry(), screen);
        QCOMPARE(form.Label2->height(), ui::TForm16::ResultHeight);
        QWidget *band = form.findChild<QWidget *>(QStringLiteral("Panel1"));
        QCOMPARE(band->height(),
                 ui::TForm16::UpperBand + form.DecisionLine->parentWidget()->height());
        QCOMPARE(form.DecisionLine->height(),
                 qMax(ui::TForm16::DecisionHeight,
                      form.DecisionLine->heightForWidth(form.DecisionLine->width())));
        QTest::mouseClick(w.page->Button20, Qt::LeftButton);
    }

    void titleSizeFollowsTheSlider()
    {
        VotingWindows w;
        QCOMPARE(w.page->TrackBar1->minimum(), 15);
        QCOMPARE(w.page->TrackBar1->maximum(), 50);
        QCOMPARE(w.page->TrackBar1->value(), 22);
        QCOMPARE(w.form16->Label5->font().pixelSize(), 29);
        w.page->TrackBar1->setValue(40);
        QCOMPARE(w.form16->Label5->font().pointSize(), 40);
    }

    void speechModeTextGoesToLabel1()
    {
        VotingWindows w;
        w.form16->setLabel1Text(QStringLiteral("选择限制发言人数"));
        QCOMPARE(w.form16->Label1->text(), QStringLiteral("选择限制发言人数"));
    }

    void clockInBothViews()
    {
        VotingWindows w;
        w.form16->Timer3Timer();
        const QRegularExpression format(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
        QVERIFY(format.match(w.form16->Label4->text()).hasMatch());
        QCOMPARE(w.page->Label4->text(), w.form16->Label4->text());
    }
};

TAVENRA_TEST(ProjectionTest)

#include "tst_projection.moc"

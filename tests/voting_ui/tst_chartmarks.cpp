#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/registry.h"

#include <QBarCategoryAxis>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QPieSlice>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace tavenra;
using test::VotingWindows;

namespace {

// Every text item Qt Charts made for a chart: titles, axis labels, legend entries, shown or
// not.
QList<QGraphicsTextItem *> chartTextItems(const QChartView *view)
{
    QList<QGraphicsTextItem *> out;
    const auto items = view->scene()->items();
    for (QGraphicsItem *item : items) {
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item))
            out << t;
    }
    return out;
}

// The names under the bars as the axis shows them (the zero-width spaces that keep equal
// names apart removed).
QStringList shownCategories(const QChartView *view)
{
    QStringList out;
    for (QGraphicsTextItem *t : chartTextItems(view)) {
        QString text = t->toPlainText();
        if (t->isVisible() && !text.isEmpty()) {
            text.remove(QChar(0x200B));
            out << text;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool overlaps(const QList<test::ShownMark> &marks, QString *which)
{
    for (qsizetype i = 0; i < marks.size(); ++i) {
        for (qsizetype j = i + 1; j < marks.size(); ++j) {
            if (marks[i].box.intersects(marks[j].box)) {
                *which = marks[i].text + QStringLiteral(" / ") + marks[j].text;
                return true;
            }
        }
    }
    return false;
}

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The voting page and the projection window shown at their sizes, with the given units.
struct ShownWindows : VotingWindows {
    explicit ShownWindows(bool english, int units = 0) : VotingWindows(inEnglish(english))
    {
        std::vector<quint8> all;
        for (int a = 0; a < units; ++a)
            all.push_back(quint8(a));
        rig->micPanel().restore(all);
        page->resize(1060, 640);  // as the main window holds it
        page->show();
        projection->resize(1199, 725);
        projection->show();
        exposed = QTest::qWaitForWindowExposed(projection.get());
    }
    ~ShownWindows()
    {
        page->hide();
        projection->hide();
    }
    bool exposed = false;
};

}  // namespace

// The marks of both charts: every one legible, whatever the counts, in both views and both
// languages.
class ChartMarksTest : public QObject {
    Q_OBJECT
private slots:
    void pieMarksNeverCoverEachOther_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QList<int>>("keys");  // one answer per unit, in unit order
        const QList<QList<int>> cases{
            {},                                 // nothing yet: every slice 0
            {0, 0, 0, 0, 0, 0},                 // the three options 0, the no-vote point 6
            {1, 2, 3},                          // all equal, nobody left out
            {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // one small slice among zeros
            {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2},  // one large, one small, two zeros
        };
        const char *names[] = {"all zero",  "options zero", "equal",
                               "one small", "three small",  "large and small"};
        for (bool english : {false, true})
            for (qsizetype i = 0; i < cases.size(); ++i)
                QTest::addRow("%s, %s", english ? "english" : "chinese", names[i])
                    << english << cases[i];
    }
    void pieMarksNeverCoverEachOther()
    {
        QFETCH(bool, english);
        QFETCH(QList<int>, keys);
        const test::QuietRelayout quiet;
        ShownWindows w(english, std::max<int>(1, int(keys.size())));
        QVERIFY(w.exposed);
        w.page->loadVoteTexts();
        if (!keys.isEmpty()) {
            w.page->startVote();
            w.rig.time.advance(30 * 1000);  // the countdown ends: the no-vote point fills
            for (qsizetype u = 0; u < keys.size(); ++u)
                w.answer(int(u), keys[u]);
        }
        QCoreApplication::processEvents();
        const voting::Points points = w.rig->vote().tallyPoints();
        QStringList expected;
        for (const voting::Point &p : points)
            expected << ui::pieMark(p);
        for (const QWidget *v : w.voteViews()) {
            const QList<test::ShownMark> marks = test::shownMarks(test::pieChart(v));
            QStringList texts;
            for (const test::ShownMark &m : marks) {
                texts << m.text;
                QVERIFY2(test::pieChart(v)->rect().contains(m.box.toRect()), qPrintable(m.text));
            }
            // Every mark whole: none cut to fit.
            QCOMPARE(sorted(texts), sorted(expected));
            QString which;
            QVERIFY2(!overlaps(marks, &which), qPrintable(which));
        }
    }

    // A new vote starts from an empty pie in both views, not from the last vote's slices.
    void newVoteStartsWithAnEmptyPie()
    {
        const test::QuietRelayout quiet;
        ShownWindows w(false, 3);
        QVERIFY(w.exposed);
        w.page->loadVoteTexts();
        w.page->startVote();
        w.rig.time.advance(30 * 1000);
        for (int u = 0; u < 3; ++u)
            w.answer(u, u + 1);
        w.rig.time.advance(10 * 1000);  // read to the last unit
        QCoreApplication::processEvents();
        for (const QWidget *v : w.voteViews()) {
            qreal drawn = 0;
            for (const QPieSlice *slice : test::pieSeries(v)->slices())
                drawn += slice->angleSpan();
            QVERIFY2(qAbs(drawn - 360) < 0.01, "the first vote's pie is whole");
        }

        w.page->startVote();
        QCoreApplication::processEvents();
        for (const QWidget *v : w.voteViews()) {
            QCOMPARE(test::pieSeries(v)->count(), 4);
            for (const QPieSlice *slice : test::pieSeries(v)->slices())
                QCOMPARE(slice->angleSpan(), 0.0);
        }
    }

    // The charts' titles are painted, in both languages and both views (a cached picture of
    // Qt Charts' title once stayed blank in English).
    void titlesArePainted_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("bar");
        QTest::newRow("chinese, pie") << false << false;
        QTest::newRow("english, pie") << true << false;
        QTest::newRow("chinese, bar") << false << true;
        QTest::newRow("english, bar") << true << true;
    }
    void titlesArePainted()
    {
        QFETCH(bool, english);
        QFETCH(bool, bar);
        const test::QuietRelayout quiet;
        ShownWindows w(english, 3);
        QVERIFY(w.exposed);
        if (bar)
            w.page->showBar();
        w.page->startVote();
        w.answer(0, 1);
        QCoreApplication::processEvents();
        const QString title =
            english ? QStringLiteral("Voting statistics") : QStringLiteral("表决结果统计");
        for (const QWidget *v : w.voteViews()) {
            QChartView *chart = bar ? test::barChart(v) : test::pieChart(v);
            QGraphicsTextItem *item = nullptr;
            for (QGraphicsTextItem *t : chartTextItems(chart))
                if (t->isVisible() && t->toPlainText() == title)
                    item = t;
            QVERIFY(item);
            const QRect box = chart->mapFromScene(item->sceneBoundingRect()).boundingRect();
            const QImage shot = chart->viewport()->grab().toImage();
            int inked = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 160)
                        ++inked;
            QVERIFY2(inked > 20, qPrintable(QString::number(inked)));
        }
    }

    // Each option's name under its bar and its count above it, 0 included, in both views.
    void barsNameThemselvesAndShowEveryCount_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("chinese") << false;
        QTest::newRow("english") << true;
    }
    void barsNameThemselvesAndShowEveryCount()
    {
        QFETCH(bool, english);
        const test::QuietRelayout quiet;
        ShownWindows w(english, 5);
        QVERIFY(w.exposed);
        w.page->loadVoteTexts();
        w.page->showBar();
        w.page->startVote();
        w.answer(0, 1);
        w.answer(1, 1);
        w.answer(2, 3);
        QCoreApplication::processEvents();
        const QString none = english ? QStringLiteral("Not") : QStringLiteral("不投票");
        const QStringList names =
            english ? QStringList{QStringLiteral("VoteContent1"), QStringLiteral("VoteContent2"),
                                  QStringLiteral("VoteContent3"), none}
                    : QStringList{QStringLiteral("赞成"), QStringLiteral("反对"),
                                  QStringLiteral("弃权"), none};
        for (const QWidget *v : w.voteViews()) {
            QVERIFY(test::barChart(v)->isVisible());
            QVERIFY(!test::barChart(v)->chart()->legend()->isVisible());
            // The names, and the numbers of the value axis.
            const QStringList shown = shownCategories(test::barChart(v));
            for (const QString &name : names)
                QVERIFY2(shown.contains(name), qPrintable(shown.join(QLatin1Char('|'))));
            // One mark per bar, in bar order from left to right: 2, 0, 1 and 2 (units 3, 4).
            QList<test::ShownMark> marks = test::shownMarks(test::barChart(v));
            std::sort(marks.begin(), marks.end(), [](const auto &a, const auto &b) {
                return a.box.center().x() < b.box.center().x();
            });
            QStringList values;
            for (const test::ShownMark &m : marks)
                values << m.text;
            QCOMPARE(values, (QStringList{QStringLiteral("2"), QStringLiteral("0"),
                                          QStringLiteral("1"), QStringLiteral("2")}));
            QString which;
            QVERIFY2(!overlaps(marks, &which), qPrintable(which));
            // Each mark stands above its bar's top: the 0 on the axis, the 2s higher than the 1.
            QVERIFY(marks[0].box.bottom() < marks[2].box.bottom());
            QVERIFY(marks[2].box.bottom() < marks[1].box.bottom());
            QCOMPARE(marks[0].box.bottom(), marks[3].box.bottom());
        }
    }
};

// Option texts are the operator's: shown as typed in every chart, never read as markup.
class ChartPlainTextTest : public QObject {
    Q_OBJECT
private slots:
    // What Qt Charts itself does with such a text: it reads it as markup. "<b>x</b>" shows
    // as a bold x, "A<B" loses its tail, and an <img> makes it read the file it names (here
    // a small picture; a FIFO would hang the window, /dev/zero exhaust its memory).
    void qtChartsReadsLabelsAsMarkup()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("p.png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        auto *chart = new QChart;
        auto *pie = new QPieSeries;
        chart->addSeries(pie);
        const QStringList labels{QStringLiteral("A<B"), QStringLiteral("<b>x</b>"),
                                 QStringLiteral("<img src=\"%1\">").arg(picture)};
        for (const QString &l : labels)
            pie->append(l, 1)->setLabelVisible(true);
        QChartView view(chart);
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList shown;
        bool image_loaded = false;
        for (QGraphicsTextItem *t : chartTextItems(&view)) {
            if (!t->isVisible())
                continue;
            shown << t->toPlainText();
            image_loaded |= t->toPlainText().contains(QChar::ObjectReplacementCharacter);
        }
        QVERIFY2(!shown.contains(QStringLiteral("A<B")), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(!shown.contains(QStringLiteral("<b>x</b>")));
        QVERIFY(shown.contains(QStringLiteral("x")));
        QVERIFY(image_loaded);
    }

    void optionTextsShowAsTyped_data()
    {
        QTest::addColumn<bool>("bar");
        QTest::newRow("pie") << false;
        QTest::newRow("bar") << true;
    }
    void optionTextsShowAsTyped()
    {
        QFETCH(bool, bar);
        const test::QuietRelayout quiet;
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("p.png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        const QString img = QStringLiteral("<img src=\"%1\">").arg(picture);
        ShownWindows w(false, 3);
        QVERIFY(w.exposed);
        w.typeOptions(QStringLiteral("<b>T</b>"), QStringLiteral("A<B"), QStringLiteral("<b>x</b>"),
                      img);
        if (bar)
            w.page->showBar();
        w.page->startVote();
        // The start shows the previous labels; the second start the typed ones.
        w.page->startVote();
        w.answer(0, 1);
        w.answer(1, 2);
        w.answer(2, 3);
        QCoreApplication::processEvents();
        for (const QWidget *v : w.voteViews()) {
            QChartView *chart = bar ? test::barChart(v) : test::pieChart(v);
            // Nothing that Qt Charts laid out holds a picture, hidden items included.
            for (QChartView *c : {test::pieChart(v), test::barChart(v)}) {
                for (QGraphicsTextItem *t : chartTextItems(c))
                    QVERIFY2(!t->toPlainText().contains(QChar::ObjectReplacementCharacter),
                             qPrintable(t->toPlainText()));
            }
            if (bar) {
                // As typed; a name wider than its bar is cut by the axis, never read.
                const QStringList shown = shownCategories(chart);
                for (const QString &typed :
                     {QStringLiteral("A<B"), QStringLiteral("<b>x</b>"), img}) {
                    const bool found =
                        std::any_of(shown.begin(), shown.end(), [&](const QString &s) {
                            return s == typed || (s.endsWith(QLatin1String("...")) &&
                                                  s.size() > 8 && typed.startsWith(s.chopped(3)));
                        });
                    QVERIFY2(found, qPrintable(shown.join(QLatin1Char('|'))));
                }
            } else {
                // As typed; a mark too long for the room beside the pie is cut, never read.
                const QStringList marks = test::markTexts(chart);
                QCOMPARE(marks.size(), 4);
                for (const QString &typed :
                     {QStringLiteral("A<B: 1"), QStringLiteral("<b>x</b>: 1"),
                      img + QStringLiteral(": 1"), QStringLiteral("不投票: 0")}) {
                    const bool shown =
                        std::any_of(marks.begin(), marks.end(), [&](const QString &m) {
                            return m == typed || (m.endsWith(QChar(0x2026)) && m.size() > 4 &&
                                                  typed.startsWith(m.chopped(1)));
                        });
                    QVERIFY2(shown, qPrintable(marks.join(QLatin1Char('|'))));
                }
                if (v == w.projection.get())
                    QVERIFY(marks.contains(img + QStringLiteral(": 1")));
            }
        }
        auto *pageTitleLine = test::control<QLabel>(w.page.get(), "Label5");
        QCOMPARE(pageTitleLine->text(), QStringLiteral("<b>T</b>"));
        QCOMPARE(pageTitleLine->textFormat(), Qt::PlainText);
        QCOMPARE(test::control<QLabel>(w.projection.get(), "Label5")->textFormat(), Qt::PlainText);
        QCOMPARE(test::control<QLabel>(w.projection.get(), "Label2")->textFormat(), Qt::PlainText);
    }
};

TAVENRA_TEST(ChartMarksTest)
TAVENRA_TEST(ChartPlainTextTest)
#include "tst_chartmarks.moc"

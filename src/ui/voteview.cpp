#include "ui/voteview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStyle>
#include <QValueAxis>

#include <algorithm>

namespace tavenra::ui {

namespace {

QChart *plainChart()
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

QChartView *viewOf(QWidget *parent, QChart *chart, const char *name)
{
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setInteractive(false);
    return view;
}

QValueAxis *valueAxis(QBarSeries *series)
{
    const auto axes = series->attachedAxes();
    for (QAbstractAxis *a : axes) {
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v;
    }
    return nullptr;
}

// The smallest of 1, 2, 5, 10, 20, 50, ... at or above n.
int roundTop(int n)
{
    for (int step = 1;; step *= 10) {
        for (int m : {1, 2, 5}) {
            if (m * step >= n || m * step > 1000000000 / 10)
                return m * step;
        }
    }
}

// Whole-number ticks from 0 to a round top.
int ticksUnder(int top)
{
    int leading = top;
    while (leading >= 10)
        leading /= 10;
    if (top <= 2)
        return top + 1;
    return leading == 2 ? 5 : 6;  // 2·10^k in quarters, 1·10^k and 5·10^k in fifths
}

// One colour per option, the same in both views, so a glance from the pie to the bars finds
// the same option in the same colour.
const QColor &optionColour(qsizetype i)
{
    static const QColor colours[] = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                     QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5)};
    return colours[size_t(i) % 4];
}

}  // namespace

VoteView VoteView::of(QLabel *title, QLabel *result, QLabel *decision, QLabel *status,
                      QLabel *clock, QChartView *pie, QChartView *bar, const QFont &markFont)
{
    VoteView view;
    view.Label5 = title;
    view.Label2 = result;
    view.decisionLine = decision;
    view.Label1 = status;
    view.Label4 = clock;
    view.Chart1 = pie;
    view.Series1 = qobject_cast<QPieSeries *>(pie->chart()->series().value(0));
    view.Chart2 = bar;
    view.Series2 = qobject_cast<QBarSeries *>(bar->chart()->series().value(0));
    view.markFont = markFont;
    return view;
}

QChartView *makePieChart(QWidget *parent, const char *chartName, const char *seriesName,
                         QPieSeries **series)
{
    QChart *chart = plainChart();
    chart->legend()->hide();
    auto *pie = new QPieSeries(chart);
    pie->setObjectName(QLatin1String(seriesName));
    pie->setPieSize(0.62);
    chart->addSeries(pie);
    *series = pie;
    return viewOf(parent, chart, chartName);
}

QChartView *makeBarChart(QWidget *parent, const char *chartName, const char *seriesName,
                         QBarSeries **series)
{
    QChart *chart = plainChart();
    // Each option is a bar set of its own so that it gets its own colour; the legend names
    // them.
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *bars = new QBarSeries(chart);
    bars->setObjectName(QLatin1String(seriesName));
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value"));
    bars->setBarWidth(0.8);
    chart->addSeries(bars);
    auto *x = new QBarCategoryAxis(chart);
    x->append(QStringLiteral(" "));
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis(chart);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setRange(0, 1);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    *series = bars;
    return viewOf(parent, chart, chartName);
}

QString pieMark(const voting::Point &point)
{
    const QString value = QString::number(point.value);
    return point.label.isEmpty() ? value : point.label + QStringLiteral(": ") + value;
}

void fillPie(QPieSeries *series, const voting::Points &points, const QFont &markFont)
{
    // Refilled on every answer: the slices are kept and given the new points when their
    // number stays, which is much cheaper than new slices and looks the same.
    // Every slice carries its mark, except while there is nothing to draw at all (before the
    // first answer): then the marks would pile up on one spot.
    qint64 total = 0;
    for (const voting::Point &p : points)
        total += qMax(0, p.value);
    const bool marks = total > 0;
    const QList<QPieSlice *> slices = series->slices();
    if (slices.size() == points.size()) {
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QString mark = pieMark(points[i]);
            if (slices[i]->label() != mark)
                slices[i]->setLabel(mark);
            if (slices[i]->value() != qMax(0, points[i].value))
                slices[i]->setValue(qMax(0, points[i].value));
            if (slices[i]->isLabelVisible() != marks)
                slices[i]->setLabelVisible(marks);
        }
        return;
    }
    series->clear();
    for (const voting::Point &p : points) {
        // A slice cannot be negative; its mark still tells the number.
        QPieSlice *slice = series->append(pieMark(p), qMax(0, p.value));
        slice->setColor(optionColour(series->count() - 1));
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(marks);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelFont(markFont);
    }
}

void fillBar(QBarSeries *series, const voting::Points &points, const QFont &markFont)
{
    qint32 low = 0;
    qint32 high = 0;
    for (const voting::Point &p : points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    const QList<QBarSet *> existing = series->barSets();
    if (existing.size() == points.size()) {
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (existing[i]->label() != points[i].label)
                existing[i]->setLabel(points[i].label);
            if (existing[i]->at(0) != points[i].value)
                existing[i]->replace(0, points[i].value);
        }
    } else {
        series->clear();
        QList<QBarSet *> sets;
        for (const voting::Point &p : points) {
            auto *set = new QBarSet(p.label);
            set->append(p.value);
            set->setLabelFont(markFont);
            set->setLabelColor(Qt::black);
            set->setColor(optionColour(sets.size()));
            sets << set;
        }
        series->append(sets);
        // New sets only get their marks when the series' marks are switched on again.
        series->setLabelsVisible(false);
        series->setLabelsVisible(true);
    }
    if (QValueAxis *y = valueAxis(series)) {
        // The axis moves in round steps only, so most answers leave it alone; a changed axis
        // lays out the whole chart again.
        const int top = roundTop(high + std::max(1, high / 8));
        const int bottom = low < 0 ? -roundTop(-low) : 0;
        if (int(y->max()) != top || int(y->min()) != bottom) {
            y->setRange(bottom, top);
            y->setTickCount(bottom < 0 ? 3 : ticksUnder(top));
        }
    }
}

void showDecision(QLabel *line, const QString &text, voting::Outcome outcome)
{
    const char *name = "";
    switch (outcome) {
    case voting::Outcome::None:
        break;
    case voting::Outcome::Adopted:
        name = "adopted";
        break;
    case voting::Outcome::Rejected:
        name = "rejected";
        break;
    case voting::Outcome::NoQuorum:
        name = "noquorum";
        break;
    }
    if (line->property("outcome").toString() != QLatin1String(name)) {
        line->setProperty("outcome", QLatin1String(name));
        line->style()->unpolish(line);
        line->style()->polish(line);
    }
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

void bindVoteView(voting::VoteProcedure &vote, const VoteView &view, QObject *context)
{
    using voting::Chart;
    QObject::connect(&vote, &voting::VoteProcedure::titleLine, context,
                     [view](const QString &text) { view.Label5->setText(text); });
    QObject::connect(&vote, &voting::VoteProcedure::resultLine, context,
                     [view](const QString &text) { view.Label2->setText(text); });
    if (view.decisionLine) {
        QObject::connect(&vote, &voting::VoteProcedure::decisionLine, context,
                         [view](const QString &text, voting::Outcome outcome) {
                             showDecision(view.decisionLine, text, outcome);
                         });
    }
    QObject::connect(&vote, &voting::VoteProcedure::statusLine, context,
                     [view](const QString &text, bool repaintNow) {
                         view.Label1->setText(text);
                         if (repaintNow)
                             view.Label1->repaint();
                     });
    QObject::connect(&vote, &voting::VoteProcedure::chartTitle, context,
                     [view](Chart chart, const QString &text) {
                         (chart == Chart::Pie ? view.Chart1 : view.Chart2)->chart()->setTitle(text);
                     });
    QObject::connect(&vote, &voting::VoteProcedure::seriesFilled, context,
                     [view](Chart chart, const voting::Points &points) {
                         if (chart == Chart::Pie)
                             fillPie(view.Series1, points, view.markFont);
                         else
                             fillBar(view.Series2, points, view.markFont);
                     });
    QObject::connect(&vote, &voting::VoteProcedure::chartShown, context, [view](Chart chart) {
        view.Chart1->setVisible(chart == Chart::Pie);
        view.Chart2->setVisible(chart == Chart::Bar);
    });
}

}  // namespace tavenra::ui

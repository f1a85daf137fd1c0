#pragma once

#include "voting/vote.h"

#include <QFont>
#include <QString>

class QLabel;
class QObject;
class QWidget;

QT_BEGIN_NAMESPACE
class QChartView;
class QPieSeries;
class QStackedBarSeries;
QT_END_NAMESPACE

namespace tavenra::ui {

// The six elements a vote is drawn into; the voting page and the projection window each
// have one set, under the same names.
struct VoteView {
    QLabel *titleLine = nullptr;
    QLabel *resultLine = nullptr;
    QLabel *statusLine = nullptr;
    QLabel *clockLine = nullptr;
    // Under the result line: the decision by the vote rules; hidden while there is none.
    QLabel *decisionLine = nullptr;
    QChartView *pieChart = nullptr;
    QPieSeries *pieSeries = nullptr;
    QChartView *barChart = nullptr;
    QStackedBarSeries *barSeries = nullptr;
    QFont markFont;  // the marks beside slices and above bars

    // The view of a window, from the lines and the two charts it made (as made by
    // makePieChart and makeBarChart).
    static VoteView of(QLabel *title, QLabel *result, QLabel *decision, QLabel *status,
                       QLabel *clock, QChartView *pie, QChartView *bar,
                       const QFont &markFont = QFont());
};

// A pie chart without axes, a mark beside each slice ("label: value"), the marks laid out
// so that none covers another whatever the values.
QChartView *makePieChart(QWidget *parent, const char *chartName, const char *seriesName,
                         QPieSeries **series);
// A bar chart with one bar per point, each in its own colour, its label under it and its
// value above it (0 included).
QChartView *makeBarChart(QWidget *parent, const char *chartName, const char *seriesName,
                         QStackedBarSeries **series);

// The chart shows exactly these points. Only what changed is touched: an answer moves one
// slice or bar and its mark. Every text is shown as typed, never read as markup.
void fillPie(QPieSeries *series, const voting::Points &points, const QFont &markFont = QFont());
void fillBar(QStackedBarSeries *series, const voting::Points &points,
             const QFont &markFont = QFont());
// A pie slice's mark: the label and the value.
QString pieMark(const voting::Point &point);
// A chart's title, shown as typed.
void setChartTitle(QChartView *view, const QString &title);

// The decision line's look: hidden without text, its outcome as the label's "outcome"
// property ("adopted", "rejected", "noquorum") for the window's style to colour.
void showDecision(QLabel *line, const QString &text, voting::Outcome outcome);

// Everything the vote writes goes into this view from now on.
void bindVoteView(voting::VoteProcedure &vote, const VoteView &view, QObject *context);

}  // namespace tavenra::ui

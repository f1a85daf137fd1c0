#include "ui/voteview.h"

#include "base/votecolours.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLegend>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QStyle>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace tavenra::ui {

namespace {

// Above the series, the axes and the legend.
constexpr qreal MarkZ = 1000;
// Between two marks, and between a mark and its arm.
constexpr qreal MarkGap = 3;
// The pie's diameter, of the smaller side of its room, when its marks leave it that much.
constexpr qreal PieSize = 0.62;

// Qt Charts reads every text it is given as markup: titles, legend entries (even of a hidden
// legend), slice and axis labels. An option's text is the operator's, so "A<B" must read as
// typed and an <img src=...> must never make the chart open a file: such texts go in
// escaped. The marks are the console's own plain-text items and need no escaping.
QString chartText(const QString &plain) { return plain.toHtmlEscaped(); }

QChart *plainChart()
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    // No background of its own: the view under it is white already, and a second fill of
    // the whole changed area would be paid on every answer.
    chart->setBackgroundVisible(false);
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
    QPalette white = view->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    view->setPalette(white);
    // A few items move on every answer (a slice, its neighbours, two marks): one rectangle
    // around them paints faster than many small ones, and a scene this small needs no index.
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    chart->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    return view;
}

QValueAxis *valueAxis(QAbstractBarSeries *series)
{
    const auto axes = series->attachedAxes();
    for (QAbstractAxis *a : axes) {
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v;
    }
    return nullptr;
}

QBarCategoryAxis *categoryAxis(QAbstractBarSeries *series)
{
    const auto axes = series->attachedAxes();
    for (QAbstractAxis *a : axes) {
        if (auto *c = qobject_cast<QBarCategoryAxis *>(a))
            return c;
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

// One colour per option, the same in both views (and in the printed report).
QColor optionColour(qsizetype i) { return QColor(QRgb(VoteColours[size_t(i) % 4])); }

// One mark: its text item, and for a pie the arm from the slice to it. The full text is kept
// apart from what is shown, which may be cut to the room there is.
struct Mark {
    QGraphicsSimpleTextItem *text = nullptr;
    QGraphicsPathItem *arm = nullptr;
    QString full;
    qreal fullWidth = 0;
    qreal height = 0;  // one line of the mark's font, whatever it shows yet
};

QGraphicsSimpleTextItem *markText(QChart *chart, const QFont &font)
{
    auto *t = new QGraphicsSimpleTextItem(chart);
    t->setZValue(MarkZ);
    t->setFont(font);
    t->setBrush(Qt::black);
    return t;
}

void setShown(Mark &m, const QString &text)
{
    if (m.text->text() != text)
        m.text->setText(text);
}

void setFull(Mark &m, const QString &text)
{
    if (m.full == text && m.text->text() == text)
        return;
    m.full = text;
    const QFontMetricsF metrics(m.text->font());
    m.fullWidth = metrics.horizontalAdvance(text);
    m.height = metrics.height();
}

// Where a pie's mark goes: the point on the rim of its slice, the end of the arm's first
// stretch, and the mark's box (its top moves to keep clear of the others).
struct Place {
    size_t index = 0;
    QPointF rim, elbow;
    qreal top = 0, height = 0;
};

// The marks of a pie, laid out like the marks of a printed chart: each beside its slice on
// the side where the slice lies, joined to it by an arm, and moved up or down as far as
// needed so that no mark covers another. Slices of zero (or a pie with nothing in it yet)
// all point to one spot; their marks still stand one under the other.
class PieMarks : public QObject {
public:
    PieMarks(QPieSeries *series, QChart *chart) : QObject(series), series_(series), chart_(chart)
    {
        setObjectName(QStringLiteral("marks"));
        // The outline of a pie that has nothing to show yet, so the arms point at something.
        outline_ = new QGraphicsEllipseItem(chart);
        outline_->setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1));
        outline_->setZValue(MarkZ - 1);
        outline_->hide();
        connect(chart, &QChart::plotAreaChanged, this, [this] { layOut(); });
    }

    void set(const voting::Points &points, const QFont &font)
    {
        while (marks_.size() > size_t(points.size())) {
            delete marks_.back().text;
            delete marks_.back().arm;
            marks_.pop_back();
        }
        while (marks_.size() < size_t(points.size())) {
            Mark m;
            m.text = markText(chart_, font);
            m.arm = new QGraphicsPathItem(chart_);
            m.arm->setZValue(MarkZ);
            QPen pen(QColor(0x50, 0x50, 0x50), 1);
            pen.setCosmetic(true);
            m.arm->setPen(pen);
            marks_.push_back(m);
        }
        for (size_t i = 0; i < marks_.size(); ++i) {
            if (marks_[i].text->font() != font) {
                marks_[i].text->setFont(font);
                marks_[i].full.clear();
            }
            setFull(marks_[i], pieMark(points[qsizetype(i)]));
        }
        layOut();
    }

    void layOut()
    {
        const QList<QPieSlice *> slices = series_->slices();
        const QRectF plot = chart_->plotArea();
        if (plot.isEmpty() || size_t(slices.size()) != marks_.size()) {
            for (Mark &m : marks_) {
                m.text->hide();
                m.arm->hide();
            }
            outline_->hide();
            return;
        }
        const QRectF room = QRectF(QPointF(0, 0), chart_->size()).adjusted(2, 2, -2, -2);
        // The pie leaves room beside it for the widest mark, down to a quarter of its room;
        // longer marks are then cut. In whole hundredths, so that it changes seldom.
        qreal widest = 0;
        for (const Mark &m : marks_)
            widest = std::max(widest, m.fullWidth);
        const qreal most = std::min(plot.width(), plot.height()) / 2;
        const qreal fitting = (plot.width() / 2 - widest - 3 * MarkGap - 8) / 1.12;
        const qreal size = std::floor(qBound(0.25, fitting / most, PieSize) * 100) / 100;
        if (series_->pieSize() != size)
            series_->setPieSize(size);
        const QPointF centre(plot.left() + plot.width() * series_->horizontalPosition(),
                             plot.top() + plot.height() * series_->verticalPosition());
        const qreal radius = std::min(plot.width(), plot.height()) / 2 * series_->pieSize();
        const qreal armLength = std::max<qreal>(8, radius * 0.12);

        qreal total = 0;
        for (const QPieSlice *s : slices)
            total += s->value();
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        if (outline_->rect() != circle)
            outline_->setRect(circle);
        outline_->setVisible(total <= 0);

        std::vector<Place> sides[2];  // 0 right, 1 left
        for (size_t i = 0; i < marks_.size(); ++i) {
            const QPieSlice *s = slices[qsizetype(i)];
            // An empty pie has no angles (Qt leaves them undefined): every mark points up.
            const qreal degrees = total > 0 ? s->startAngle() + s->angleSpan() / 2 : 0;
            const qreal angle = qDegreesToRadians(std::isfinite(degrees) ? degrees : 0);
            const QPointF direction(std::sin(angle), -std::cos(angle));
            Place p;
            p.index = i;
            p.rim = centre + direction * radius;
            p.elbow = centre + direction * (radius + armLength);
            p.height = marks_[i].height;
            p.top = p.elbow.y() - p.height / 2;
            // Straight up or down counts as the right-hand side.
            sides[direction.x() < -1e-6 ? 1 : 0].push_back(p);
        }
        for (int side = 0; side < 2; ++side) {
            std::vector<Place> &column = sides[side];
            std::stable_sort(column.begin(), column.end(), [](const Place &a, const Place &b) {
                return a.elbow.y() < b.elbow.y();
            });
            spread(column, room);
            // The column's edge: clear of the pie over all the height its marks and arms take.
            const bool right = side == 0;
            qreal edge = centre.x();
            for (const Place &p : column) {
                const qreal top = std::min(p.elbow.y(), p.top);
                const qreal bottom = std::max(p.elbow.y(), p.top + p.height);
                const qreal dy =
                    std::max<qreal>(0, std::max(centre.y() - bottom, top - centre.y()));
                const qreal halfWidth = dy < radius ? std::sqrt(radius * radius - dy * dy) : 0;
                edge = right ? std::max(edge,
                                        std::max(p.elbow.x(), centre.x() + halfWidth) + 2 * MarkGap)
                             : std::min(edge, std::min(p.elbow.x(), centre.x() - halfWidth) -
                                                  2 * MarkGap);
            }
            for (const Place &p : column)
                place(marks_[p.index], p, right, edge, room);
        }
    }

private:
    // Each mark as near its elbow as it can be with none covering another, all in the room.
    static void spread(std::vector<Place> &column, const QRectF &room)
    {
        qreal bottom = room.top() - MarkGap;
        for (Place &p : column) {
            p.top = std::max(p.top, bottom + MarkGap);
            bottom = p.top + p.height;
        }
        qreal top = room.bottom() + MarkGap;
        for (auto it = column.rbegin(); it != column.rend(); ++it) {
            it->top = std::min(it->top, top - MarkGap - it->height);
            top = it->top;
        }
        // A column taller than the room starts at its top, and runs over the bottom rather
        // than over itself.
        bottom = room.top() - MarkGap;
        for (Place &p : column) {
            p.top = std::max(p.top, bottom + MarkGap);
            bottom = p.top + p.height;
        }
    }

    // The mark at the column's edge (its left edge on the right, its right edge on the
    // left). Its arm runs out from the slice, then across, clear of the pie, to the column,
    // then up or down to the mark: it crosses neither the pie nor another mark.
    static void place(Mark &m, const Place &p, bool right, qreal edge, const QRectF &room)
    {
        const qreal mid = p.top + p.height / 2;
        const qreal width = std::max<qreal>(0, right ? room.right() - edge : edge - room.left());
        setShown(m, m.fullWidth <= width
                        ? m.full
                        : QFontMetricsF(m.text->font()).elidedText(m.full, Qt::ElideRight, width));
        const qreal armEnd = right ? edge - MarkGap : edge + MarkGap;
        QPainterPath arm(p.rim);
        arm.lineTo(p.elbow);
        arm.lineTo(armEnd, p.elbow.y());
        arm.lineTo(armEnd, mid);
        m.text->setPos(right ? edge : edge - m.text->boundingRect().width(), p.top);
        if (m.arm->path() != arm)
            m.arm->setPath(arm);
        m.text->show();
        m.arm->show();
    }

    QPieSeries *series_;
    QChart *chart_;
    QGraphicsEllipseItem *outline_ = nullptr;
    std::vector<Mark> marks_;
};

// The value above each bar (below a bar that goes under zero), 0 included.
class BarMarks : public QObject {
public:
    BarMarks(QAbstractBarSeries *series, QChart *chart)
        : QObject(series), series_(series), chart_(chart)
    {
        setObjectName(QStringLiteral("marks"));
        connect(chart, &QChart::plotAreaChanged, this, [this] { layOut(); });
    }

    void set(const voting::Points &points, const QFont &font)
    {
        while (marks_.size() > size_t(points.size())) {
            delete marks_.back().text;
            marks_.pop_back();
        }
        while (marks_.size() < size_t(points.size())) {
            Mark m;
            m.text = markText(chart_, font);
            marks_.push_back(m);
        }
        values_.clear();
        for (size_t i = 0; i < marks_.size(); ++i) {
            const voting::Point &p = points[qsizetype(i)];
            if (marks_[i].text->font() != font)
                marks_[i].text->setFont(font);
            setShown(marks_[i], QString::number(p.value));
            values_.push_back(p.value);
        }
        layOut();
    }

    void layOut()
    {
        const bool ready = !chart_->plotArea().isEmpty();
        for (size_t i = 0; i < marks_.size(); ++i) {
            QGraphicsSimpleTextItem *t = marks_[i].text;
            t->setVisible(ready);
            if (!ready)
                continue;
            const qreal value = values_[i];
            const QPointF end = chart_->mapToPosition(QPointF(qreal(i), value), series_);
            const QRectF box = t->boundingRect();
            const qreal top = value < 0 ? end.y() + MarkGap : end.y() - MarkGap - box.height();
            t->setPos(end.x() - box.width() / 2, top);
        }
    }

private:
    QAbstractBarSeries *series_;
    QChart *chart_;
    std::vector<Mark> marks_;
    std::vector<qint32> values_;
};

template <typename Marks, typename Series>
Marks *marksOf(Series *series)
{
    return series->template findChild<Marks *>(QStringLiteral("marks"), Qt::FindDirectChildrenOnly);
}

// Category names must differ; two options may be typed alike (or both left empty). A
// zero-width space per place keeps them apart without showing.
QStringList categoriesOf(const voting::Points &points)
{
    QStringList names;
    for (qsizetype i = 0; i < points.size(); ++i)
        names << chartText(points[i].label) + QString(i, QChar(0x200B));
    return names;
}

}  // namespace

VoteView VoteView::of(QLabel *title, QLabel *result, QLabel *decision, QLabel *status,
                      QLabel *clock, QChartView *pie, QChartView *bar, const QFont &markFont)
{
    VoteView view;
    view.titleLine = title;
    view.resultLine = result;
    view.decisionLine = decision;
    view.statusLine = status;
    view.clockLine = clock;
    view.pieChart = pie;
    view.pieSeries = qobject_cast<QPieSeries *>(pie->chart()->series().value(0));
    view.barChart = bar;
    view.barSeries = qobject_cast<QStackedBarSeries *>(bar->chart()->series().value(0));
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
    pie->setPieSize(PieSize);
    chart->addSeries(pie);
    new PieMarks(pie, chart);
    *series = pie;
    return viewOf(parent, chart, chartName);
}

QChartView *makeBarChart(QWidget *parent, const char *chartName, const char *seriesName,
                         QStackedBarSeries **series)
{
    QChart *chart = plainChart();
    // Each bar names itself underneath: no legend.
    chart->legend()->hide();
    // One bar set per option, so that each has its own colour; a set holds its value in its
    // own category and nothing in the others, and stacked, each bar stands alone and
    // centred over its name.
    auto *bars = new QStackedBarSeries(chart);
    bars->setObjectName(QLatin1String(seriesName));
    bars->setLabelsVisible(false);
    bars->setBarWidth(0.6);
    chart->addSeries(bars);
    auto *x = new QBarCategoryAxis(chart);
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis(chart);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setRange(0, 1);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    new BarMarks(bars, chart);
    *series = bars;
    return viewOf(parent, chart, chartName);
}

QString pieMark(const voting::Point &point)
{
    const QString value = QString::number(point.value);
    return point.label.isEmpty() ? value : point.label + QStringLiteral(": ") + value;
}

void setChartTitle(QChartView *view, const QString &title)
{
    const QString text = chartText(title);
    if (view->chart()->title() != text)
        view->chart()->setTitle(text);
}

void fillPie(QPieSeries *series, const voting::Points &points, const QFont &markFont)
{
    // A slice carries the name of its option; its mark, with the value, is the console's own.
    // So an answer changes one slice's value and two marks, never a text Qt lays out.
    const QList<QPieSlice *> slices = series->slices();
    qint64 total = 0;
    for (const voting::Point &p : points)
        total += qMax(0, p.value);
    // Qt Charts keeps the slices' last angles when every value goes to 0, so a new vote
    // would show the previous one's pie: the slices are made anew for an empty pie.
    const bool emptied = total == 0 && series->sum() > 0;
    if (slices.size() == points.size() && !emptied) {
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QString label = chartText(points[i].label);
            if (slices[i]->label() != label)
                slices[i]->setLabel(label);
            // A slice cannot be negative; its mark still tells the number.
            const qreal value = qMax(0, points[i].value);
            if (slices[i]->value() != value)
                slices[i]->setValue(value);
        }
    } else {
        series->clear();
        for (const voting::Point &p : points) {
            QPieSlice *slice = series->append(chartText(p.label), qMax(0, p.value));
            slice->setColor(optionColour(series->count() - 1));
            // No outline: stroking every slice's edge again on each answer cost a good part
            // of the paint, and the colours tell the slices apart.
            slice->setPen(Qt::NoPen);
            slice->setLabelVisible(false);
        }
    }
    if (PieMarks *marks = marksOf<PieMarks>(series))
        marks->set(points, markFont);
}

void fillBar(QStackedBarSeries *series, const voting::Points &points, const QFont &markFont)
{
    qint32 low = 0;
    qint32 high = 0;
    for (const voting::Point &p : points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    if (QBarCategoryAxis *x = categoryAxis(series)) {
        const QStringList names = categoriesOf(points);
        if (x->categories() != names)
            x->setCategories(names);
    }
    const QList<QBarSet *> existing = series->barSets();
    if (existing.size() == points.size()) {
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QString label = chartText(points[i].label);
            if (existing[i]->label() != label)
                existing[i]->setLabel(label);
            if (existing[i]->at(i) != points[i].value)
                existing[i]->replace(i, points[i].value);
        }
    } else {
        series->clear();
        QList<QBarSet *> sets;
        for (qsizetype i = 0; i < points.size(); ++i) {
            auto *set = new QBarSet(chartText(points[i].label));
            for (qsizetype c = 0; c < points.size(); ++c)
                set->append(c == i ? points[i].value : 0);
            set->setColor(optionColour(i));
            set->setPen(Qt::NoPen);  // as the slices
            sets << set;
        }
        series->append(sets);
    }
    if (QValueAxis *y = valueAxis(series)) {
        // The axis moves in round steps only, so most answers leave it alone; a changed axis
        // lays out the whole chart again. Its top leaves room for the marks.
        const int top = roundTop(high + std::max(1, high / 8));
        const int bottom = low < 0 ? -roundTop(-low) : 0;
        if (int(y->max()) != top || int(y->min()) != bottom) {
            y->setRange(bottom, top);
            y->setTickCount(bottom < 0 ? 3 : ticksUnder(top));
        }
    }
    if (BarMarks *marks = marksOf<BarMarks>(series))
        marks->set(points, markFont);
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
                     [view](const QString &text) { view.titleLine->setText(text); });
    QObject::connect(&vote, &voting::VoteProcedure::resultLine, context,
                     [view](const QString &text) { view.resultLine->setText(text); });
    if (view.decisionLine) {
        QObject::connect(&vote, &voting::VoteProcedure::decisionLine, context,
                         [view](const QString &text, voting::Outcome outcome) {
                             showDecision(view.decisionLine, text, outcome);
                         });
    }
    QObject::connect(&vote, &voting::VoteProcedure::statusLine, context,
                     [view](const QString &text, bool repaintNow) {
                         view.statusLine->setText(text);
                         if (repaintNow)
                             view.statusLine->repaint();
                     });
    QObject::connect(&vote, &voting::VoteProcedure::chartTitle, context,
                     [view](Chart chart, const QString &text) {
                         setChartTitle(chart == Chart::Pie ? view.pieChart : view.barChart, text);
                     });
    QObject::connect(&vote, &voting::VoteProcedure::seriesFilled, context,
                     [view](Chart chart, const voting::Points &points) {
                         if (chart == Chart::Pie)
                             fillPie(view.pieSeries, points, view.markFont);
                         else
                             fillBar(view.barSeries, points, view.markFont);
                     });
    QObject::connect(&vote, &voting::VoteProcedure::chartShown, context, [view](Chart chart) {
        view.pieChart->setVisible(chart == Chart::Pie);
        view.barChart->setVisible(chart == Chart::Bar);
    });
}

}  // namespace tavenra::ui

#pragma once

#include "app/wiring.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "ui/projectionwindow.h"
#include "ui/rulesdialog.h"
#include "ui/signinwindow.h"
#include "ui/votingpage.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>

#include <algorithm>

#include <memory>

namespace tavenra::test {

// The voting page, the projection window, the sign-in window and the rules dialog on the
// windowless console, wired by the console's own function.
struct VotingWindows {
    VotingWindows() : VotingWindows(CoreRig::Options{}) {}
    explicit VotingWindows(CoreRig::Options options) : rig(std::move(options))
    {
        core::Core &core = rig.core();
        page = std::make_unique<ui::VotingPage>(core.language(), core.vote(), core.results(),
                                                rig.notifier);
        projection = std::make_unique<ui::ProjectionWindow>(core.language());
        signInWindow = std::make_unique<ui::SignInWindow>(core.language());
        rules = std::make_unique<ui::RulesDialog>(core.language(), core.meetingRules(), core.vote(),
                                                  rig.notifier);
        app::wireVotingWindows(core, rig.notifier, {*page, *projection, *signInWindow, *rules});
    }
    static CoreRig::Options inEnglish(bool english)
    {
        CoreRig::Options options;
        options.english = english;
        return options;
    }

    // B2 aa 0A kk from the central unit.
    void answer(int unit, int key)
    {
        QByteArray b = QByteArray::fromHex("B2000A00");
        b[1] = char(unit);
        b[3] = char(key);
        rig.receive(b);
    }
    void typeOptions(const QString &title, const QString &o1, const QString &o2, const QString &o3)
    {
        control<QLineEdit>(page.get(), "Edit4")->setText(title);
        control<QLineEdit>(page.get(), "Edit1")->setText(o1);
        control<QLineEdit>(page.get(), "Edit2")->setText(o2);
        control<QLineEdit>(page.get(), "Edit3")->setText(o3);
    }

    // The two windows a vote is drawn into.
    std::array<const QWidget *, 2> voteViews() const { return {page.get(), projection.get()}; }

    CoreRig rig;
    // The windows go before the console they show.
    std::unique_ptr<ui::VotingPage> page;
    std::unique_ptr<ui::ProjectionWindow> projection;
    std::unique_ptr<ui::SignInWindow> signInWindow;
    std::unique_ptr<ui::RulesDialog> rules;
};

// The charts a vote is drawn into, by the names the voting page and the projection give
// them (the sign-in window's pie has the pie's names too).
inline QChartView *pieChart(const QWidget *window) { return control<QChartView>(window, "Chart1"); }
inline QChartView *barChart(const QWidget *window) { return control<QChartView>(window, "Chart2"); }
template <typename Series>
Series *seriesOf(const QChartView *chart, const char *seriesName)
{
    const QList<QAbstractSeries *> all = chart->chart()->series();
    for (QAbstractSeries *s : all) {
        if (s->objectName() == QLatin1String(seriesName))
            return qobject_cast<Series *>(s);
    }
    qFatal("no series %s in %s", seriesName, qPrintable(chart->objectName()));
}
inline QPieSeries *pieSeries(const QWidget *window)
{
    return seriesOf<QPieSeries>(pieChart(window), "Series1");
}
inline QStackedBarSeries *barSeries(const QWidget *window)
{
    return seriesOf<QStackedBarSeries>(barChart(window), "Series2");
}

inline QStringList pieTexts(const QPieSeries *s)
{
    QStringList out;
    for (const QPieSlice *slice : s->slices())
        out << QStringLiteral("%1=%2").arg(slice->label()).arg(slice->value());
    return out;
}

// Each bar set holds its option's value in the option's own category.
inline QStringList barTexts(const QAbstractBarSeries *s)
{
    QStringList out;
    const QList<QBarSet *> sets = s->barSets();
    for (qsizetype i = 0; i < sets.size(); ++i)
        out << QStringLiteral("%1=%2").arg(sets[i]->label()).arg(sets[i]->at(i));
    return out;
}

// The marks a chart shows (its own plain-text items), and where, in the view's coordinates.
struct ShownMark {
    QString text;
    QRectF box;
};
inline QList<ShownMark> shownMarks(const QChartView *view)
{
    QList<ShownMark> out;
    const auto items = view->chart()->childItems();
    for (QGraphicsItem *item : items) {
        auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(item);
        if (t && t->isVisible())
            out.append({t->text(), view->mapFromScene(t->sceneBoundingRect()).boundingRect()});
    }
    return out;
}
inline QStringList markTexts(const QChartView *view)
{
    QStringList out;
    for (const ShownMark &m : shownMarks(view))
        out << m.text;
    std::sort(out.begin(), out.end());
    return out;
}

// The offscreen platform warns on every relayout of a shown window; the warnings say
// nothing about the console.
class QuietRelayout {
public:
    QuietRelayout()
    {
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (!text.contains(QLatin1String("propagateSizeHints")))
                    previous_(type, context, text);
            });
    }
    ~QuietRelayout() { qInstallMessageHandler(previous_); }
    QuietRelayout(const QuietRelayout &) = delete;
    QuietRelayout &operator=(const QuietRelayout &) = delete;

private:
    static inline QtMessageHandler previous_ = nullptr;
};

}  // namespace tavenra::test

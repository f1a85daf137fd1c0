#pragma once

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

// The voting page, the projection window and the sign-in window on the windowless console,
// connected to it as the console connects them.
struct VotingWindows {
    VotingWindows() : VotingWindows(CoreRig::Options{}) {}
    explicit VotingWindows(CoreRig::Options options) : rig(std::move(options))
    {
        core::Core &core = rig.core();
        page = std::make_unique<ui::VotingPage>(core.language(), core.vote(), core.results(),
                                                rig.notifier);
        page->setVoteTexts(core.voteTexts());
        projection = std::make_unique<ui::ProjectionWindow>(core.language());
        projection->attach(core.vote(), *page);
        signInWindow = std::make_unique<ui::SignInWindow>(core.language());
        signInWindow->attach(core.signIn(), rig.notifier);
        page->setSignInWindow(signInWindow.get());
        rules = std::make_unique<ui::RulesDialog>(core.language(), core.meetingRules(), core.vote(),
                                                  rig.notifier);
        page->setRulesWindow(rules.get());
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
        page->titleEdit->setText(title);
        page->option1Edit->setText(o1);
        page->option2Edit->setText(o2);
        page->option3Edit->setText(o3);
    }

    CoreRig rig;
    // The windows go before the console they show.
    std::unique_ptr<ui::VotingPage> page;
    std::unique_ptr<ui::ProjectionWindow> projection;
    std::unique_ptr<ui::SignInWindow> signInWindow;
    std::unique_ptr<ui::RulesDialog> rules;
};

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

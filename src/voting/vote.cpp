#include "voting/vote.h"

#include "link/messages.h"

#include "app/guard.h"
#include "conference/micpanel.h"
#include "link/delay.h"

namespace tavenra::voting {

VoteProcedure::VoteProcedure(SharedState &state, link::Link &link,
                             const conference::MicPanel &panel, Notifier &notifier, QObject *parent)
    : QObject(parent), state_(state), link_(link), panel_(panel), notifier_(notifier)
{
    answered_.fill(NoAnswer);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(CountdownMs);
    Timer2.setTimerType(Qt::PreciseTimer);
    Timer7.setObjectName(QStringLiteral("Timer7"));
    Timer7.setInterval(CollectMs);
    Timer7.setTimerType(Qt::PreciseTimer);
    connect(&Timer2, &QTimer::timeout, this,
            [this] { guarded(notifier_, [this] { Timer2Timer(); }); });
    // A read that cannot be sent is reported once and ends the collection, rather than
    // raising a message for every unit of the panel.
    connect(&Timer7, &QTimer::timeout, this, [this] {
        if (!guarded(notifier_, [this] { Timer7Timer(); }))
            Timer7.stop();
    });
}

QString VoteProcedure::chartTitleText() const
{
    return state_.text("表决结果统计", "Voting statistics");
}

Points VoteProcedure::tallyPoints() const
{
    return {{state_.VoteLabel1, state_.VoteCount1},
            {state_.VoteLabel2, state_.VoteCount2},
            {state_.VoteLabel3, state_.VoteCount3},
            {state_.text("不投票", "Not"), state_.VoteNone}};
}

QString VoteProcedure::resultLineText() const
{
    const QString gap = QStringLiteral("  ");
    return state_.VoteLabel1 + QLatin1Char(':') + QString::number(state_.VoteCount1) + gap +
           state_.VoteLabel2 + QLatin1Char(':') + QString::number(state_.VoteCount2) + gap +
           state_.VoteLabel3 + QLatin1Char(':') + QString::number(state_.VoteCount3) + gap +
           state_.text("不投票:", "Not:") + QString::number(state_.VoteNone);
}

void VoteProcedure::start(const QString &title, const QString &option1, const QString &option2,
                          const QString &option3, int seconds)
{
    state_.SignInActive = 0;
    emit chartTitle(Chart::Pie, chartTitleText());

    // The charts start from zero under the labels of the previous vote; the new labels
    // appear with the first refill.
    const Points zero{{state_.VoteLabel1, 0},
                      {state_.VoteLabel2, 0},
                      {state_.VoteLabel3, 0},
                      {state_.text("不投票", "Not"), 0}};
    emit seriesFilled(Chart::Pie, zero);
    emit seriesFilled(Chart::Bar, zero);

    emit statusLine(QString(), false);
    emit resultLine(QString());
    emit titleLine(title.trimmed());

    state_.VoteLabel1 = option1.trimmed();
    state_.VoteLabel2 = option2.trimmed();
    state_.VoteLabel3 = option3.trimmed();

    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x00));

    answered_.fill(NoAnswer);
    state_.VoteCount1 = 0;
    state_.VoteCount2 = 0;
    state_.VoteCount3 = 0;
    state_.VoteNone = 0;
    VoteSeconds = qBound(MinSeconds, seconds, MaxSeconds);
    VoteElapsed = 0;
    Timer2.start();
    link::plainPause(StartPauseMs);
}

void VoteProcedure::Timer2Timer()
{
    ++VoteElapsed;
    if (VoteElapsed < VoteSeconds) {
        emit statusLine(state_.text("剩余时间：", "Time left：") +
                            QString::number(VoteSeconds - VoteElapsed),
                        false);
        return;
    }
    // Past the end can only happen when a test drives the tick by hand after it stopped.
    if (VoteElapsed > VoteSeconds)
        return;
    Timer2.stop();
    emit statusLine(state_.text("表决时间到！", "Voting time！"), true);
    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x01));
    VotePollIndex = 0;
    Timer7.start();
    state_.VoteNone =
        panel_.buttonCount() - state_.VoteCount1 - state_.VoteCount2 - state_.VoteCount3;
    refill(Chart::Pie);
    refill(Chart::Bar);
}

void VoteProcedure::Timer7Timer()
{
    const auto &units = panel_.addresses();
    if (VotePollIndex < 0 || VotePollIndex >= int(units.size())) {
        Timer7.stop();
        return;
    }
    const quint8 address = units[size_t(VotePollIndex)];
    // The walk moves on before the send, so a link that fails reports once per unit
    // instead of every tick.
    if (VotePollIndex == int(units.size()) - 1)
        Timer7.stop();
    ++VotePollIndex;
    link_.sendRaw(link::msg::direct(address, 0x0A, 0x00, link::msg::ReadEnd));
}

qint32 &VoteProcedure::counter(quint8 key)
{
    switch (key) {
    case 1:
        return state_.VoteCount1;
    case 2:
        return state_.VoteCount2;
    case 3:
        return state_.VoteCount3;
    default:
        return state_.VoteNone;
    }
}

void VoteProcedure::voteKey(quint8 unit, quint8 key)
{
    // A unit that answers again changes its vote instead of voting twice.
    const qint16 before = answered_[unit];
    if (before >= 1 && before <= 3)
        --counter(quint8(before));
    answered_[unit] = key;
    ++counter(key);

    state_.VoteNone = state_.MicCount - state_.VoteCount1 - state_.VoteCount2 - state_.VoteCount3;
    emit resultLine(resultLineText());
    refill(mode_);
}

void VoteProcedure::setMode(Chart chart)
{
    mode_ = chart;
    emit chartShown(chart);
    emit chartTitle(chart, chartTitleText());
    refill(chart);
}

void VoteProcedure::refill(Chart chart) { emit seriesFilled(chart, tallyPoints()); }

}  // namespace tavenra::voting

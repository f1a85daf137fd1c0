#include "conference/speakingtime.h"

#include "base/guard.h"

#include <algorithm>

namespace tavenra::conference {

namespace {

constexpr const char *LimitKey = "SpeechLimit";
constexpr const char *AutoCloseKey = "SpeechAutoClose";

}  // namespace

SpeakingTime::SpeakingTime(MicPanel &panel, TimeSource &time, Notifier &notifier, QObject *parent)
    : QObject(parent), panel_(panel),
      timer_(time.makeTimer(TickMs, false, guardedHandler(&notifier, [this] { tick(); })))
{
    seconds_.fill(-1);
    speakers_.reserve(256);
    connect(&panel_, &MicPanel::micChanged, this, &SpeakingTime::micChanged);
    connect(&panel_, &MicPanel::allMicsClosed, this, &SpeakingTime::allClosed);
}

SpeakingTime::~SpeakingTime() = default;

void SpeakingTime::load(const settings::SysIni &sysIni)
{
    const int limit = sysIni.rule(LimitKey, 0);
    limit_ = limit < 0 || limit > MaxLimitSeconds ? 0 : limit;
    autoClose_ = sysIni.rule(AutoCloseKey, 0) == 1;
}

void SpeakingTime::change(int limitSeconds, bool autoClose, settings::SysIni &sysIni)
{
    const int limit = qBound(0, limitSeconds, MaxLimitSeconds);
    if (limit != limit_)
        sysIni.setRule(LimitKey, limit);
    if (autoClose != autoClose_)
        sysIni.setRule(AutoCloseKey, autoClose ? 1 : 0);
    const bool changed = limit != limit_ || autoClose != autoClose_;
    limit_ = limit;
    autoClose_ = autoClose;
    // The buttons take their colour from the new limit at once.
    if (changed && !speakers_.empty())
        emit ticked();
}

SpeakingTime::Level SpeakingTime::levelAt(int seconds) const
{
    if (limit_ <= 0)
        return Level::Normal;
    if (seconds >= limit_)
        return Level::Over;
    if (seconds >= limit_ - WarningSeconds)
        return Level::Warning;
    return Level::Normal;
}

void SpeakingTime::micChanged(quint8 unit, bool open)
{
    if (open == speaking(unit))
        return;
    if (!open) {
        end(unit);
        return;
    }
    seconds_[unit] = 0;
    // The speech that starts the timer is in step with it; a later one starts between ticks.
    fresh_[unit] = timer_->isActive();
    speakers_.push_back(unit);
    if (!timer_->isActive())
        timer_->start();
    emit speechChanged(unit, true);
}

void SpeakingTime::allClosed()
{
    // Copied: end() takes each unit out of the list.
    const std::vector<quint8> speakers = speakers_;
    for (quint8 unit : speakers)
        end(unit);
}

void SpeakingTime::end(quint8 unit)
{
    seconds_[unit] = -1;
    fresh_[unit] = false;
    speakers_.erase(std::find(speakers_.begin(), speakers_.end(), unit));
    if (speakers_.empty())
        timer_->stop();
    emit speechChanged(unit, false);
}

void SpeakingTime::tick()
{
    std::vector<quint8> due;
    for (quint8 unit : speakers_) {
        if (fresh_[unit]) {
            fresh_[unit] = false;
            continue;
        }
        ++seconds_[unit];
        if (autoClose_ && limit_ > 0 && seconds_[unit] >= limit_)
            due.push_back(unit);
    }
    emit ticked();
    // Closed after the tick is shown, each as its button's click would close it; the flag
    // drops before the command goes out, so a failing link cannot close it twice.
    for (quint8 unit : due) {
        if (panel_.state().MicOpen[unit] != 0)
            panel_.closeMic(unit);
    }
}

QString SpeakingTime::clockText(int seconds)
{
    const int s = qMax(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace tavenra::conference

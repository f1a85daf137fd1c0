/*
 * Turns MicPanel's open and close signals into timed speeches. Opening a microphone stamps since_
 * and adds the unit to speakers_; end() undoes both and reports the length. One timer publishes
 * the running speeches at each tick, while a second, set by armLimit() for the earliest limit,
 * leads to closeDue(). A close the panel refuses sets heldBack_, which takes the unit out of
 * armLimit()'s reckoning and leaves the retry to tick(). While speeches run, a change to limits,
 * allowances or extra time therefore has to end in armLimit().
 */
#include "conference/speakingtime.h"

#include "base/error.h"
#include "base/guard.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tavenra::conference {

namespace {

constexpr const char *LimitKey = "SpeechLimit";
constexpr const char *AutoCloseKey = "SpeechAutoClose";

}  // namespace

SpeakingTime::SpeakingTime(const LanguageState &language, MicPanel &panel, settings::SysIni &sysIni,
                           TimeSource &time, Notifier &notifier, QObject *parent)
    : QObject(parent), language_(language), panel_(panel), sysIni_(sysIni), time_(time),
      notifier_(notifier),
      timer_(time.makeTimer(TickMs, false, guardedHandler(&notifier, [this] { tick(); })))
{
    // Zero would count as a start time in speaking() and as a used-up budget in limitOf(), so both
    // arrays need -1 rather than zero initialisation.
    since_.fill(-1);
    allowance_.fill(-1);
    speakers_.reserve(256);
    ticked_.reserve(256);
    connect(&panel_, &MicPanel::micChanged, this, &SpeakingTime::micChanged);
    connect(&panel_, &MicPanel::allMicsClosed, this, &SpeakingTime::allClosed);
}

SpeakingTime::~SpeakingTime() = default;

void SpeakingTime::load()
{
    const int limit = sysIni_.rule(LimitKey, 0);
    // A stored value out of range turns the limit off, whereas toStore() clamps: 5000 is read as 0
    // here but would be stored as 3600.
    limit_.seconds = limit < 0 || limit > MaxLimitSeconds ? 0 : limit;
    limit_.autoClose = sysIni_.rule(AutoCloseKey, 0) == 1;
}

void SpeakingTime::change(int limitSeconds, bool autoClose)
{
    settings::SysIni::RuleValues values;
    const Limit limit = toStore(limitSeconds, autoClose, values);
    if (!values.empty())
        sysIni_.setRules(values);
    // Comes after the write, so an exception from setRules leaves limit_ untouched.
    take(limit);
}

SpeakingTime::Limit SpeakingTime::toStore(int limitSeconds, bool autoClose,
                                          settings::SysIni::RuleValues &values) const
{
    const Limit limit{qBound(0, limitSeconds, MaxLimitSeconds), autoClose};
    if (limit.seconds != limit_.seconds)
        values.push_back({LimitKey, limit.seconds});
    if (limit.autoClose != limit_.autoClose)
        values.push_back({AutoCloseKey, limit.autoClose ? 1 : 0});
    return limit;
}

void SpeakingTime::take(const Limit &stored)
{
    if (stored.seconds == limit_.seconds && stored.autoClose == limit_.autoClose)
        return;
    limit_ = stored;
    // With the automatic close off nothing waits for the link any more: closeHeldBack() has to
    // stop saying so, and a later outage may be told again.
    if (!limit_.autoClose) {
        heldBack_.fill(false);
        toldHeldBack_ = false;
    }
    emit limitChanged(limit_.seconds, limit_.autoClose);
    if (speakers_.empty())
        return;
    // The buttons take their colour from the new limit at once, and a speech already past
    // a new limit is closed now.
    emitTicked();
    armLimit();
}

int SpeakingTime::warningSecondsOf(int limitSeconds)
{
    if (limitSeconds <= 0)
        return 0;
    // Integer share with a floor and a cap: 30 gives 6, 3 gives 0 and is raised to 1, 600 gives
    // 120 and is cut to 30.
    return qBound(1, limitSeconds * WarningPercent / 100, MaxWarningSeconds);
}

qint64 SpeakingTime::elapsedMs(quint8 unit) const
{
    // A silent unit gives 0; subtracting its -1 marker would look like a speech as long as the
    // clock has run.
    return since_[unit] < 0 ? 0 : qMax<qint64>(0, time_.monotonicMSecs() - since_[unit]);
}

int SpeakingTime::seconds(quint8 unit) const { return int(elapsedMs(unit) / 1000); }

// The caller passes now so that emitTicked() measures all speeches at one instant. Milliseconds
// are cut, not rounded: at a limit of 60, 59999 ms is still 59 s and Warning.
SpeakingTime::Speech SpeakingTime::speechAt(quint8 unit, qint64 now) const
{
    // The limit member keeps its default of -1, although limitOf() still answers for the unit's
    // last speech.
    if (since_[unit] < 0)
        return {unit, false, 0, Level::Normal};
    const int s = int(qMax<qint64>(0, now - since_[unit]) / 1000);
    const int limit = limitOf(unit);
    return {unit, true, s, levelFor(s, limit), limit};
}

int SpeakingTime::limitOf(quint8 unit) const
{
    // The two sources mark "none" differently: 0 in limit_.seconds, -1 in allowance_, where 0
    // means nothing is left and the speech is due at once.
    int limit = limit_.seconds > 0 ? limit_.seconds : -1;
    if (allowance_[unit] >= 0 && (limit < 0 || allowance_[unit] < limit))
        limit = allowance_[unit];
    // Extra time is added after the smaller bound is picked, so it stretches the one that counts:
    // limit 180, allowance 50 and extra 30 give 80.
    return limit < 0 ? -1 : limit + extra_[unit];
}

void SpeakingTime::budgetsChanged()
{
    if (!budgets_)
        return;
    // SpeechBudgets counts ended speeches only, so the new answer still runs from the start of the
    // speech and can be compared with its whole length.
    for (const quint8 unit : speakers_)
        allowance_[unit] = budgets_(unit);
    if (speakers_.empty())
        return;
    emitTicked();
    armLimit();
}

void SpeakingTime::giveExtraTime(quint8 unit, int seconds)
{
    if (!speaking(unit))
        throw Error(language_.text("%1号话筒没有在发言。", "Unit %1 is not speaking.").arg(unit));
    if (limitOf(unit) < 0)
        throw Error(language_.text("这次发言没有时限，无需延时。",
                                   "This speech has no time limit to extend."));
    extra_[unit] += qMax(0, seconds);
    emit extraTimeGiven(unit, seconds, extra_[unit]);
    // The speech may be back under its limit: a close held back by the link is no longer due.
    if (elapsedMs(unit) < qint64(limitOf(unit)) * 1000)
        heldBack_[unit] = false;
    emitTicked();
    // Has to follow the clearing of heldBack_, since armLimit() skips held-back units. A speech at
    // 70 s with a limit of 60 and 30 more is now waited for another 20 s.
    armLimit();
}

void SpeakingTime::emitTicked()
{
    const qint64 now = time_.monotonicMSecs();
    ticked_.clear();
    for (const quint8 unit : speakers_)
        ticked_.push_back(speechAt(unit, now));
    emit ticked(ticked_);
}

SpeakingTime::Level SpeakingTime::levelAt(int seconds) const
{
    // levelFor() would take 0 as a limit already reached, so "no limit" is passed as -1.
    return levelFor(seconds, limit_.seconds > 0 ? limit_.seconds : -1);
}

SpeakingTime::Level SpeakingTime::levelFor(int seconds, int limit)
{
    if (limit < 0)
        return Level::Normal;
    // Tested before Warning, whose condition also holds past the limit. With a limit of 60 the
    // warning is 12 s long: Normal up to 47, Warning from 48 to 59, Over from 60.
    if (seconds >= limit)
        return Level::Over;
    if (seconds >= limit - warningSecondsOf(limit))
        return Level::Warning;
    return Level::Normal;
}

void SpeakingTime::micChanged(quint8 unit, bool open)
{
    // A repeated report must change nothing: a second open would restart the clock and list the
    // unit twice, and a second close would have end() erase a unit that is not in the list.
    if (open == speaking(unit))
        return;
    if (!open) {
        end(unit);
        return;
    }
    // All three values are set before speechChanged and armLimit(), which use them; what the last
    // speech left would otherwise bound this one.
    since_[unit] = time_.monotonicMSecs();
    allowance_[unit] = budgets_ ? budgets_(unit) : -1;
    extra_[unit] = 0;
    speakers_.push_back(unit);
    if (!timer_->isActive())
        timer_->start();
    emit speechChanged(speech(unit));
    armLimit();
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
    // Read before since_ is reset, after which the length would be 0. The unit must be in
    // speakers_, as both callers ensure.
    const qint64 lasted = elapsedMs(unit);
    since_[unit] = -1;
    heldBack_[unit] = false;
    speakers_.erase(std::find(speakers_.begin(), speakers_.end(), unit));
    // If others still speak, limitTimer_ may be set for the speech that just ended; closeDue()
    // then finds nothing due and arms it for the next.
    if (speakers_.empty()) {
        timer_->stop();
        limitTimer_.reset();
    }
    emit speechEnded(unit, lasted);
    emit speechChanged(speech(unit));
}

void SpeakingTime::halt()
{
    // Stopping the timers is not enough: micChanged() and take() still call armLimit(), which
    // would set a new wait without this flag. No method clears it again.
    halted_ = true;
    timer_->stop();
    limitTimer_.reset();
}

void SpeakingTime::tick()
{
    emitTicked();
    // A close the link could not carry is tried again until it goes out.
    const bool retry = std::any_of(speakers_.begin(), speakers_.end(),
                                   [this](quint8 unit) { return heldBack_[unit]; });
    if (retry)
        closeDue();
}

void SpeakingTime::armLimit()
{
    // Dropped before the returns below, so a wait worked out from old limits cannot outlive them.
    limitTimer_.reset();
    if (halted_ || !limit_.autoClose)
        return;
    qint64 next = -1;
    for (quint8 unit : speakers_) {
        const int limit = limitOf(unit);
        if (heldBack_[unit] || limit < 0)
            continue;  // the ticks try it again; a speech without a limit is never due
        // The smallest remainder wins: 45 s into a limit of 60 leaves 15000 ms, 80 s into one of
        // 90 leaves 10000, so the timer waits 10000. An overdue speech gives 0.
        const qint64 left = qMax<qint64>(0, qint64(limit) * 1000 - elapsedMs(unit));
        if (next < 0 || left < next)
            next = left;
    }
    if (next < 0)
        return;
    // A long budget is waited for in stretches: the timer's interval is an int of ms.
    limitTimer_ = time_.makeTimer(int(qMin<qint64>(next, MaxLimitSeconds * 1000LL)), true,
                                  guardedHandler(&notifier_, [this] { closeDue(); }));
    limitTimer_->start();
}

// May run with nothing due: a budget of 7200 s is waited for in two stretches of 3600 s, and the
// first ends here only to arm the second.
void SpeakingTime::closeDue()
{
    if (halted_ || !limit_.autoClose)
        return;
    // Collected first, because a close may come back through micChanged() to end(), which erases
    // from speakers_ and would upset a loop over it.
    std::vector<quint8> due;
    for (quint8 unit : speakers_) {
        const int limit = limitOf(unit);
        if (limit >= 0 && elapsedMs(unit) >= qint64(limit) * 1000 &&
            panel_.state().MicOpen[unit] != 0)
            due.push_back(unit);
    }
    // Each as its button's click would close it. While the link is down the close would be
    // dropped and the microphone stay on at the unit: the speech then goes on, shown over
    // its limit, until a tick finds the link back and the close goes out.
    QStringList waiting;
    for (quint8 unit : due) {
        if (panel_.tryCloseMic(unit)) {
            heldBack_[unit] = false;
            continue;
        }
        // Only a first refusal is listed; a retry from tick() finds the flag already set.
        if (!heldBack_[unit])
            waiting << QString::number(unit);
        heldBack_[unit] = true;
    }
    const bool anyHeldBack = std::any_of(speakers_.begin(), speakers_.end(),
                                         [this](quint8 unit) { return heldBack_[unit]; });
    if (!anyHeldBack)
        toldHeldBack_ = false;
    armLimit();
    if (!waiting.isEmpty() && !toldHeldBack_) {
        toldHeldBack_ = true;
        notifier_.notice(
            language_
                .text("与主机的连接已断开：话筒 %1 已到发言限时，但关闭命令发不出去，话筒仍然打开。"
                      "连接恢复后会立即关闭。",
                      "The link to the central unit is down: microphone %1 has reached its "
                      "speaking time limit, but the close cannot be sent and the microphone "
                      "is still on. It is closed as soon as the link is back.")
                .arg(waiting.join(language_.text("、", ", "))));
    }
}

QString SpeakingTime::clockText(int seconds)
{
    const int s = qMax(0, seconds);
    // Minutes do not roll over into hours: 3725 gives 62:05.
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> SpeakingTime::parseClockText(const QString &text)
{
    // Up to four digits lets 1440:00 through, and the largest match, 9999:59, still fits an int.
    // Seconds after a colon need two digits, so 1:5 is refused.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})(?::(\\d{2}))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int first = m.captured(1).toInt();
    // Without a colon the first group is seconds, with one it is minutes, so 90 and 1:30 both give
    // 90.
    if (!m.hasCaptured(2))
        return first;
    const int seconds = m.captured(2).toInt();
    // 1:75 is refused, not carried over to 2:15.
    if (seconds >= 60)
        return std::nullopt;
    return first * 60 + seconds;
}

}  // namespace tavenra::conference

#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "conference/micpanel.h"
#include "settings/sysini.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavenra::conference {

// How long each open microphone has been speaking. A speech starts when the console takes a
// unit's microphone as open (MicOpen goes from 0 to another value, by a click or by a status
// report) and ends when it takes it as closed; its length is measured from the moment it
// started, on a clock that only moves forward, so the buttons, the limit and the meeting
// records agree. One timer for the whole panel moves the buttons on once a second. With a
// limit set, a speech turns to a warning for the last share of it and is over at it; with
// the automatic close on, the unit is then closed as a click would close it, at the limit
// itself. A speech may also have a bound from the speaking time budgets (what its participant
// and organization have left when it begins) and extra time the operator gives it: the
// first limit it meets, with its extra time, is its own limit, and takes the same warning and
// close.
//
// Owns the speeches (with each one's budget and extra time) and the limit settings with their
// keys ([Rules] SpeechLimit, SpeechAutoClose).
class SpeakingTime : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 1000;
    static constexpr int MaxLimitSeconds = 3600;
    // The warning takes the last fifth of a limit, and never more than 30 s: a 30 s limit is
    // not amber from its first second.
    static constexpr int WarningPercent = 20;
    static constexpr int MaxWarningSeconds = 30;

    enum class Level : quint8 { Normal, Warning, Over };

    // One unit's speech as its button shows it: while it is not speaking, 0 s at the normal
    // level.
    struct Speech {
        quint8 unit = 0;
        bool speaking = false;
        int seconds = 0;  // whole seconds from its start
        Level level = Level::Normal;
        // Whole seconds this speech may last (its limit per speech or its budget, with its
        // extra time); -1: no limit.
        int limit = -1;
    };

    // sysIni: where the limit settings are read from and stored.
    SpeakingTime(const LanguageState &language, MicPanel &panel, settings::SysIni &sysIni,
                 TimeSource &time, Notifier &notifier, QObject *parent = nullptr);
    ~SpeakingTime() override;

    // Start-up: the limit and the automatic close from [Rules]; missing or out of range: off.
    void load();
    // Stores what changed in one write of Sys.ini; throws tavenra::Error when it cannot be
    // written, the file and the settings in force then stay as they were. Takes effect at
    // once.
    void change(int limitSeconds, bool autoClose);
    // change in two steps, for storing it in one write with other settings: the settings as
    // they will be, with the keys that differ from those in force added to values; then,
    // once values are stored, take puts them in force (and emits limitChanged when they
    // differ).
    struct Limit {
        int seconds = 0;  // 0: no limit
        bool autoClose = false;
    };
    Limit toStore(int limitSeconds, bool autoClose, settings::SysIni::RuleValues &values) const;
    void take(const Limit &stored);

    int limitSeconds() const { return limit_.seconds; }  // 0: no limit
    bool autoClose() const { return limit_.autoClose; }

    // The seconds before a limit at which its warning starts.
    static int warningSecondsOf(int limitSeconds);

    bool speaking(quint8 unit) const { return since_[unit] >= 0; }
    // Whole seconds of the unit's speech so far, from its start (0 while it is not speaking).
    int seconds(quint8 unit) const;
    Level level(quint8 unit) const
    {
        return speaking(unit) ? levelFor(seconds(unit), limitOf(unit)) : Level::Normal;
    }
    // The level at seconds under the limit per speech alone.
    Level levelAt(int seconds) const;
    Speech speech(quint8 unit) const { return speechAt(unit, time_.monotonicMSecs()); }
    // The units speaking now, in the order they began.
    const std::vector<quint8> &speakers() const { return speakers_; }
    // What the budgets leave the speech of a unit that begins now, in whole seconds; -1: no
    // bound. Asked once at each speech's start (and again by budgetsChanged).
    void setBudgets(std::function<int(quint8 unit)> secondsLeft)
    {
        budgets_ = std::move(secondsLeft);
    }
    // The budgets changed: the speeches running take their new bounds at once.
    void budgetsChanged();
    // The limit of the unit's speech (running, or the last one, until the next begins) in
    // whole seconds with its extra time: -1 without one.
    int limitOf(quint8 unit) const;
    // The extra time given to the unit's speech (running, or the last one), in seconds.
    int extraOf(quint8 unit) const { return extra_[unit]; }
    // The operator gives the running speech of a unit more time. Throws tavenra::Error (in
    // the operator's language) when the unit does not speak or its speech has no limit.
    void giveExtraTime(quint8 unit, int seconds);

    // The timer runs while anyone speaks.
    bool running() const { return timer_->isActive(); }
    // An automatic close that is due but could not go out: the link is down.
    bool closeHeldBack(quint8 unit) const { return heldBack_[unit]; }
    // The console is closing: no automatic close goes out any more.
    void halt();

    // One second has passed: the buttons show the speeches' times anew, and a close held
    // back by the link is tried again.
    void tick();

    // m:ss, as the buttons show it.
    static QString clockText(int seconds);
    // A time as the operator types it: whole seconds ("90") or m:ss ("1:30"). Nothing for
    // anything else.
    static std::optional<int> parseClockText(const QString &text);

signals:
    // The limit settings in force changed (stored first).
    void limitChanged(int limitSeconds, bool autoClose);
    // A unit began speaking or stopped.
    void speechChanged(const tavenra::conference::SpeakingTime::Speech &speech);
    // A speech ended after ms (before speechChanged tells it).
    void speechEnded(quint8 unit, qint64 ms);
    // The operator gave a speech extra time: seconds now, totalSeconds in all.
    void extraTimeGiven(quint8 unit, int seconds, int totalSeconds);
    // Every speech moved on (or the limit changed): the speeches now, in the order they
    // began.
    void ticked(const std::vector<tavenra::conference::SpeakingTime::Speech> &speeches);

private:
    void micChanged(quint8 unit, bool open);
    void allClosed();
    void end(quint8 unit);
    qint64 elapsedMs(quint8 unit) const;
    Speech speechAt(quint8 unit, qint64 now) const;
    // The level of a speech of seconds under limit (-1: none).
    static Level levelFor(int seconds, int limit);
    void emitTicked();
    // The automatic closes that are due now go out; the timer waits for the next one.
    void closeDue();
    void armLimit();

    const LanguageState &language_;
    MicPanel &panel_;
    settings::SysIni &sysIni_;
    TimeSource &time_;
    Notifier &notifier_;
    std::unique_ptr<Timer> timer_;
    // Waits for the next speech to reach the limit; made anew for each wait.
    std::unique_ptr<Timer> limitTimer_;
    // When each unit's speech began, on the monotonic clock: -1 not speaking.
    std::array<qint64, 256> since_;
    std::array<bool, 256> heldBack_{};
    // What the budgets left each unit's speech at its start (-1: no bound), and its extra
    // time, in seconds; kept after the speech until the next one begins.
    std::array<int, 256> allowance_;
    std::array<int, 256> extra_{};
    std::function<int(quint8)> budgets_;
    std::vector<quint8> speakers_;
    // What the last tick told, kept so that a tick allocates nothing.
    std::vector<Speech> ticked_;
    Limit limit_;
    // The operator has been told that a close waits for the link; once per outage.
    bool toldHeldBack_ = false;
    bool halted_ = false;
};

}  // namespace tavenra::conference

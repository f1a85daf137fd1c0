#pragma once

#include "base/notifier.h"
#include "base/time.h"
#include "conference/micpanel.h"
#include "settings/sysini.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace tavenra::conference {

// How long each open microphone has been speaking, on one timer for the whole panel. A
// speech starts when the console takes a unit's microphone as open (MicOpen goes from 0 to
// another value, by a click or by a status report) and ends when it takes it as closed.
// With a limit set, a speech turns to a warning 30 s before it and is over at it; with the
// automatic close on, the unit is then closed as a click would close it.
//
// Owns the speeches and the limit settings ([Rules] SpeechLimit, SpeechAutoClose).
class SpeakingTime : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 1000;
    static constexpr int WarningSeconds = 30;
    static constexpr int MaxLimitSeconds = 3600;

    enum class Level : quint8 { Normal, Warning, Over };

    SpeakingTime(MicPanel &panel, TimeSource &time, Notifier &notifier, QObject *parent = nullptr);
    ~SpeakingTime() override;

    // Start-up: the limit and the automatic close from [Rules]; missing or out of range: off.
    void load(const settings::SysIni &sysIni);
    // The rules dialog. Stores what changed; throws tavenra::Error when Sys.ini cannot be
    // written, the settings in force then stay as they were. Takes effect at once.
    void change(int limitSeconds, bool autoClose, settings::SysIni &sysIni);
    int limitSeconds() const { return limit_; }  // 0: no limit
    bool autoClose() const { return autoClose_; }

    bool speaking(quint8 unit) const { return seconds_[unit] >= 0; }
    // Whole seconds of the unit's speech so far (0 while it is not speaking).
    int seconds(quint8 unit) const { return qMax(0, seconds_[unit]); }
    Level level(quint8 unit) const { return levelAt(seconds(unit)); }
    Level levelAt(int seconds) const;
    // The units speaking now, in the order they began.
    const std::vector<quint8> &speakers() const { return speakers_; }
    // The timer runs while anyone speaks.
    bool running() const { return timer_->isActive(); }
    // The console is closing: no automatic close goes out any more.
    void halt() { timer_->stop(); }

    // One second has passed: every speech moves on by one, except those begun since the last
    // tick (they count from the next), so a time is never more than it has been.
    void tick();

    // m:ss, as the buttons show it.
    static QString clockText(int seconds);

signals:
    // A unit began speaking or stopped.
    void speechChanged(quint8 unit, bool speaking);
    // Every speech moved on one second.
    void ticked();

private:
    void micChanged(quint8 unit, bool open);
    void allClosed();
    void end(quint8 unit);

    MicPanel &panel_;
    std::unique_ptr<Timer> timer_;
    // Seconds by unit: -1 not speaking.
    std::array<int, 256> seconds_;
    // Begun after the last tick: the next tick starts its count instead of raising it.
    std::array<bool, 256> fresh_{};
    std::vector<quint8> speakers_;
    int limit_ = 0;
    bool autoClose_ = false;
};

}  // namespace tavenra::conference

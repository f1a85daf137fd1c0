#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "link/link.h"
#include "voting/panelpoll.h"
#include "voting/rulebook.h"
#include "voting/voterules.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace tavenra::conference {
class MicPanel;
}

namespace tavenra::voting {

class SignIn;

// The two tally charts every view has: a pie and a bar chart.
enum class Chart { Pie, Bar };

// One point of a chart: its label and its value.
struct Point {
    QString label;
    qint32 value = 0;
    bool operator==(const Point &o) const { return label == o.label && value == o.value; }
};
using Points = QList<Point>;

// Why an answer was left out of the tallies.
enum class NotCounted : quint8 {
    NotSignedIn,  // the rules count only units signed in during this meeting
};

// What a view of the room may show of one unit in the latest vote: whether its answer has
// been counted, and which key it pressed only when the vote's ballot is named. Under a secret
// ballot the key is never here, so no view can show it.
struct UnitVote {
    quint8 unit = 0;
    bool answered = false;
    std::optional<quint8> key;  // only under a named ballot, once answered

    bool operator==(const UnitVote &o) const
    {
        return unit == o.unit && answered == o.answered && key == o.key;
    }
};

// The vote: start, countdown, reading every unit's key, the tallies and the chart mode.
// It writes into the views (the voting page and the projection window alike) through its
// signals; every view connects to all of them. Owns the tallies and the option labels.
class VoteProcedure : public QObject {
    Q_OBJECT
public:
    static constexpr int CountdownMs = 1000;
    static constexpr int CollectMs = 200;
    static constexpr int StartPauseMs = 200;
    static constexpr int MinSeconds = 2;
    static constexpr int MaxSeconds = 300;

    // A vote ends sign-in's collection of keys: from its start, key 1 is a vote again. A
    // vote is decided by the rules of ruleBook in force at its start.
    VoteProcedure(const LanguageState &language, link::Link &link,
                  const conference::MicPanel &panel, SignIn &signIn, const RuleBook &ruleBook,
                  TimeSource &time, Notifier &notifier, QObject *parent = nullptr);

    const TallyState &tally() const { return tally_; }

    // The start button: title and options as typed, the duration in seconds. Pauses the
    // thread 200 ms.
    void start(const QString &title, const QString &option1, const QString &option2,
               const QString &option3, int seconds);
    // Countdown and collection ticks; the timers run them guarded, tests call them directly.
    void countdownTick();
    bool countingDown() const { return countdown_->isActive(); }
    bool collecting() const { return collect_.isActive(); }
    int collectInterval() const { return collect_.interval(); }
    int countdownInterval() const { return countdown_->interval(); }
    qint32 VoteSeconds() const { return voteSeconds_; }
    // The seconds the countdown shows now ("剩余时间：" / "Time left：").
    qint32 secondsLeft() const { return voteSeconds_ - voteElapsed_; }
    // The console is closing: the countdown and the collection stop.
    void halt();
    // An answer B2 aa 0A kk that the dispatcher routed to the vote.
    void voteKey(quint8 unit, quint8 key);

    // Show one chart kind in both views, refilled from the tallies.
    void pieMode() { setMode(Chart::Pie); }
    void barMode() { setMode(Chart::Bar); }
    Chart mode() const { return mode_; }

    // The four points of the refill rule, from the current tallies.
    Points tallyPoints() const;
    QString resultLineText() const;
    QString chartTitleText() const;

    // The rules this vote is decided by, as they stood at its start.
    const VoteRules &rulesInForce() const { return rules_; }
    // One unit in the latest vote (nobody has answered before the first).
    UnitVote unitVote(quint8 unit) const;
    // What the vote has given so far, and what the rules make of it.
    VoteFigures figures() const;
    Decision decision() const { return evaluate(rules_, figures()); }
    // The decision is shown: the collection has read the last unit and one more read's time
    // has passed for its answer. Later answers still change it.
    bool decided() const { return decided_; }
    // The end of the collection's wait for the last answer; the timer runs it, tests too.
    void decide();
    // What keeps these rules from being met by the units on the panel and those signed in,
    // as voting::ruleWarnings says it. A start says the same of the rules it takes.
    QStringList ruleWarnings(const VoteRules &rules) const;

signals:
    void titleLine(const QString &text);
    void statusLine(const QString &text, bool repaintNow);
    void resultLine(const QString &text);
    void chartTitle(voting::Chart chart, const QString &text);
    // The chart's series is emptied and given exactly these points.
    void seriesFilled(voting::Chart chart, const voting::Points &points);
    // This chart is shown in both views, the other one hidden.
    void chartShown(voting::Chart chart);
    // The line under the result line: the decision by the rules and its figures; empty (and
    // Outcome::None) while there is none, and always without rules.
    void decisionLine(const QString &text, voting::Outcome outcome);

    // For the meeting records: a vote went out to the units with these texts (trimmed), a
    // unit's answer has been counted, and the last unit has been read.
    void started(const QString &title, const QString &option1, const QString &option2,
                 const QString &option3, int seconds);
    void answered(quint8 unit, quint8 key);
    // A unit's answer was left out of the tallies, and why; figures().notCounted is the
    // number of units left out so far in this vote.
    void answerNotCounted(quint8 unit, quint8 key, voting::NotCounted reason);
    void collectionEnded();

    // For the views of the room (the seat plan, the projection's plan): a vote started and
    // nobody has answered yet; a unit's answer was counted, the key in it only under a named
    // ballot.
    void unitVotesCleared();
    void unitVoted(const voting::UnitVote &vote);

private:
    void setMode(Chart chart);
    void refill(Chart chart);
    qint32 &counter(quint8 key);
    void showDecision();

    const LanguageState &language_;
    link::Link &link_;
    const conference::MicPanel &panel_;
    SignIn &signIn_;
    const RuleBook &ruleBook_;
    TimeSource &time_;
    Notifier &notifier_;
    TallyState tally_;
    qint32 voteSeconds_ = 0;
    qint32 voteElapsed_ = 0;
    std::unique_ptr<Timer> countdown_;
    PanelPoll collect_;  // the keys, one unit per tick
    Chart mode_ = Chart::Pie;
    // The key each unit answered in this vote, NoAnswer when it has not answered yet: a unit
    // counts once, its latest answer standing.
    static constexpr qint16 NoAnswer = -1;
    std::array<qint16, 256> answered_{};
    int answeredUnits_ = 0;
    VoteRules rules_;
    // Units that answered without having signed in, under the rule that only they vote.
    std::array<bool, 256> notCounted_{};
    int notCountedUnits_ = 0;
    std::unique_ptr<Timer> decideTimer_;
    bool decided_ = false;
};

}  // namespace tavenra::voting

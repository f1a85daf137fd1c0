#pragma once

#include "base/state.h"
#include "base/time.h"
#include "records/event.h"
#include "records/store.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace tavenra::records {

// Writes what happens in a meeting to the store: one plain method per kind of event, each
// cheap enough for the receive path (a status report that changes nothing writes nothing).
// A meeting runs from beginMeeting (the login) to endMeeting (the shutdown); outside one,
// nothing is recorded. Never throws: the store handles its own faults.
//
// Never records a password or anything derived from one.
class Recorder {
public:
    Recorder(Store &store, TimeSource &time);
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // Who sits at a unit now; asked only when an event names a unit.
    void setParticipantLookup(std::function<Participant(quint8)> lookup)
    {
        lookup_ = std::move(lookup);
    }

    // What a unit's speech could last and the extra time it was given, and the unit's
    // organization: asked when a speech ends, kept with its end.
    void setSpeechBudgetLookup(std::function<SpeechBudget(quint8)> lookup)
    {
        budgetLookup_ = std::move(lookup);
    }
    void setOrganizationLookup(std::function<QString(quint8)> lookup)
    {
        organizationLookup_ = std::move(lookup);
    }

    bool meetingRunning() const { return running_; }
    qint64 meeting() const { return meeting_; }

    // micOpen: the microphones open at this moment; their speeches start now. linkFound:
    // whether a central unit answered at start (none: the meeting begins with the link lost).
    void beginMeeting(const QString &title, bool english, const std::array<quint8, 256> &micOpen,
                      bool linkFound);
    // Open speeches end now; the meeting gets its end and its seal, and everything is
    // committed.
    void endMeeting();

    void login();
    void passwordChange(bool changed);

    // MicOpen of a unit as it now stands (a click or a status report): a change opens or
    // closes a speech.
    void micReport(quint8 unit, bool open);
    void allMicsClosed();

    void speechModeSet(int mode, int speakers);
    void unitCheck(const std::vector<quint8> &units);

    // named false: a secret ballot, tallies only. rules: those the vote is decided by.
    void voteStarted(const QString &title, const QString &option1, const QString &option2,
                     const QString &option3, int seconds, bool named,
                     const RecordedRules &rules = {});
    // A unit's key; tally holds the counts after it.
    void voteAnswer(quint8 unit, quint8 key, const TallyState &tally);
    // The last unit has been read.
    void voteEnded(const TallyState &tally);
    // The counts sent to the units.
    void voteAnnounced(const TallyState &tally);
    void voteSaved(const QString &file);
    // What the rules made of the vote, as the room saw it: the outcome and its line, and the
    // answers left out of the tallies with the reason. Told again whenever it changes.
    void voteDecided(Outcome outcome, const QString &line, int notCounted, LeftOut why);

    void signInOpened();
    // The units the sign-in reads.
    void signInRead(const std::vector<quint8> &units);
    void signedIn(quint8 unit);

    // The speakers list (records/speakerevents.cpp). kind and place as the list's events keep
    // them (Kind::RequestAdded).
    void requestAdded(quint8 unit, int kind, int place, const QString &organization);
    void requestMoved(quint8 unit, int kind, int place);
    void requestRemoved(quint8 unit, int kind, int place);
    // A request on the list as the meeting begins, under the name it was made with.
    void requestCarried(quint8 unit, int kind, int place, const QString &name,
                        const QString &organization);
    void floorGiven(quint8 unit, int kind);
    void extraTime(quint8 unit, qint64 ms, qint64 totalMs);
    void budgetsSet(const RecordedBudgets &budgets);

    void linkLost(const QString &device);
    // The central unit answered the connect probe (version text): the link is back if it
    // was lost.
    void linkAnswered(const QString &version);

    // The room display began to listen at where (address:port; never its key), and stopped
    // again, having had mostViewers at once.
    void displayOpened(const QString &where);
    void displayClosed(int mostViewers);

private:
    struct EventValues {
        std::optional<int> unit;
        Participant who;
        std::optional<qint64> duration;
        std::optional<qint64> value1;
        std::optional<qint64> value2;
        QString detail;
        std::optional<qint64> ref;
    };
    qint64 now() const;
    Participant who(quint8 unit) const;
    // The new event's id, 0 when it could not be written. id: one handed out before (laid
    // down again after a fault), 0 for a new one.
    qint64 event(Kind kind, const EventValues &values, qint64 at, qint64 id = 0);
    qint64 event(Kind kind, const EventValues &values) { return event(kind, values, now()); }
    void roster(qint64 event, const std::vector<quint8> &units);
    void closeSpeech(quint8 unit, qint64 at);
    void writeVoteCounts(const TallyState &tally, bool end, qint64 at);
    // id: 0 for a new row, else one handed out before (laid down again after a fault). False
    // when it is not written.
    bool insertMeeting(qint64 id = 0);
    bool insertVote(qint64 id = 0);
    void writeDecision();
    void layDownAgain();

    Store &store_;
    TimeSource &time_;
    std::function<Participant(quint8)> lookup_;
    std::function<SpeechBudget(quint8)> budgetLookup_;
    std::function<QString(quint8)> organizationLookup_;
    QMetaObject::Connection restarted_;
    bool running_ = false;
    qint64 meeting_ = 0;  // its row (0: it could not be written)
    QString title_;
    bool english_ = false;
    qint64 began_ = 0;
    qint64 beganEvent_ = 0;                  // the meeting's first event
    std::array<qint64, 256> speechSince_{};  // 0: the microphone is closed
    bool linkLost_ = false;
    // The vote answers count for, with what is needed to lay it down again after a fault.
    struct CurrentVote {
        qint64 id = 0;
        QString title;
        QString options[3];
        int seconds = 0;
        qint64 started = 0;
        qint64 startedEvent = 0;
        bool named = true;
        bool ended = false;
        RecordedRules rules;
        VoteDecision decision;  // none yet: outcome None, nothing left out
    } vote_;
    qint64 signInSession_ = 0;  // the SignInRead the sign-ins answer
};

}  // namespace tavenra::records

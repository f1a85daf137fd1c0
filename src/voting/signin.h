#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "link/link.h"
#include "participants/participantdb.h"
#include "voting/panelpoll.h"
#include "voting/vote.h"

#include <QObject>
#include <QString>

#include <array>
#include <vector>

namespace tavenra::conference {
class MicPanel;
}

namespace tavenra::voting {

// Sign-in: opened and closed at the units, then every unit of the panel is read; each unit
// that signed in is counted once and listed with its participant row. Owns SignInActive and
// SignInCount.
class SignIn : public QObject {
    Q_OBJECT
public:
    static constexpr int PollMs = 200;

    SignIn(const LanguageState &language, link::Link &link, const conference::MicPanel &panel,
           participants::ParticipantDb &database, TimeSource &time, QObject *parent = nullptr);

    const SignInState &state() const { return state_; }

    void start();  // start
    void stop();   // stop: close at the units, then read them
    bool polling() const { return poll_.isActive(); }
    int pollInterval() const { return poll_.interval(); }
    // Key 1 is a vote again (a vote starts).
    void endKeyCollection() { state_.SignInActive = 0; }
    // The console is closing: no more reads go out.
    void halt() { poll_.stop(); }

    // A unit answered signed-in (B2 aa 0A 01 while SignInActive). Throws tavenra::Error
    // when the participant database cannot be read; the count and the pie are updated first.
    void signIn(quint8 unit);
    // The units signed in so far, in the order they answered.
    const std::vector<quint8> &signedIn() const { return signedIn_; }
    bool isSignedIn(quint8 unit) const { return isSignedIn_[unit]; }
    // A sign-in has been read in this run of the console: from then on attendance is the
    // units signed in.
    bool ran() const { return ran_; }

    // The units signed in, in order of arrival, each once.
    QString SignedInList() const;
    // The participant query of the operator's language over the signed-in units.
    QString queryText() const { return database_.signedInQuery(signedIn_); }

signals:
    void heading(const QString &text);
    void countLine(const QString &text);
    // The figures of the count line: the units signed in, and those of the panel that are not.
    void countChanged(int signedIn, int notSignedIn);
    // The pie is emptied, titled and given these points.
    void pieFilled(const QString &title, const voting::Points &points);
    // The grid's query was run again: what the grid shows now (address, name, identity). A
    // query that failed shows nothing.
    void gridRefreshed(const tavenra::participants::SignedInGrid &grid);

    // For the meeting records: sign-in opened at the units, the units are being read, a unit
    // signed in (before its participant row is looked up).
    void opened();
    void reading();
    void unitSignedIn(quint8 unit);

private:
    const LanguageState &language_;
    link::Link &link_;
    const conference::MicPanel &panel_;
    participants::ParticipantDb &database_;
    SignInState state_;
    qint32 started_ = 0;  // sign-in opened and not yet closed
    bool ran_ = false;
    PanelPoll poll_;
    std::vector<quint8> signedIn_;
    std::array<bool, 256> isSignedIn_{};
};

}  // namespace tavenra::voting

#pragma once

#include "base/state.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tavenra::voting {

// How many units must take part for a vote to count.
enum class Quorum : quint8 {
    None,
    Units,    // at least quorumUnits units present
    Percent,  // at least quorumPercent % of the units on the panel present
};

// What share of the base the first option needs.
enum class Majority : quint8 {
    Simple,         // more votes for the first option than for the second
    Absolute,       // more than half the base
    TwoThirds,      // at least two thirds of the base
    ThreeQuarters,  // at least three quarters of the base
};

// What the share of a majority is taken of.
enum class Base : quint8 {
    Cast,     // answers with key 1, 2 or 3
    Present,  // units present (see VoteFigures::present)
    Panel,    // units on the microphone panel
};

// Whether the key of each unit may be kept beside the tallies.
enum class Ballot : quint8 { Secret, Named };

// The rules a vote is decided by. With decide off (as a console without rules has always
// run) a vote has its tallies and nothing more.
struct VoteRules {
    bool decide = false;
    Quorum quorum = Quorum::None;
    int quorumUnits = 1;     // 1..256
    int quorumPercent = 50;  // 1..100
    Majority majority = Majority::Simple;
    Base base = Base::Cast;
    // Answers of units that did not sign in during this meeting are left out of the tallies.
    bool signedInOnly = false;
    // Kept whether or not votes are decided: it says what may be recorded of a vote.
    Ballot ballot = Ballot::Secret;

    bool operator==(const VoteRules &o) const
    {
        return decide == o.decide && quorum == o.quorum && quorumUnits == o.quorumUnits &&
               quorumPercent == o.quorumPercent && majority == o.majority && base == o.base &&
               signedInOnly == o.signedInOnly && ballot == o.ballot;
    }
    bool operator!=(const VoteRules &o) const { return !(*this == o); }
};

// Bounds of the settings; a stored value outside them reads as the default.
constexpr int MaxQuorumUnits = 256;
constexpr int MaxQuorumPercent = 100;

// What a vote's tallies and the meeting's attendance give the rules to work on.
struct VoteFigures {
    int yes = 0;             // key 1
    int no = 0;              // key 2
    int abstain = 0;         // key 3
    int answered = 0;        // units whose answer was counted, whatever the key
    bool signInRan = false;  // a sign-in was read in this meeting
    int signedIn = 0;        // units signed in at that sign-in
    int panel = 0;           // units on the microphone panel
    int notCounted = 0;      // units that answered without having signed in (signedInOnly)

    int cast() const { return yes + no + abstain; }
    // Attendance: the units signed in once a sign-in has run, else the units that answered.
    int present() const { return signInRan ? signedIn : answered; }
};

enum class Outcome : quint8 { None, Adopted, Rejected, NoQuorum };

// The outcome and the figures that decided it.
struct Decision {
    Outcome outcome = Outcome::None;
    int present = 0;       // attendance, as the quorum counts it
    int quorumNeeded = 0;  // units the quorum asks for; 0 without a quorum
    int base = 0;          // what the majority is a share of
    int needed = 0;        // votes for the first option needed to be adopted
    int yes = 0;
    int no = 0;

    bool operator==(const Decision &o) const
    {
        return outcome == o.outcome && present == o.present && quorumNeeded == o.quorumNeeded &&
               base == o.base && needed == o.needed && yes == o.yes && no == o.no;
    }
};

// Decides a vote. Without decide the outcome is None. A quorum that is not reached decides
// alone; otherwise the first option needs `needed` votes: one more than the second option
// (simple), more than half the base (absolute), at least two thirds or three quarters of it.
// Nobody is adopted on no votes: at least one vote for the first option is always needed.
Decision evaluate(const VoteRules &rules, const VoteFigures &figures);

// The line shown under the result line: the outcome, then the figures that decided it, in
// the operator's language. option1 and option2 are the texts of the first two options as
// frozen at the start. Empty for Outcome::None.
QString decisionText(const Decision &decision, const VoteRules &rules, const VoteFigures &figures,
                     const QString &option1, const QString &option2, const LanguageState &language);

// What keeps the rules from being met by the units there are, one sentence each, in the
// operator's language: said when a vote starts and shown in the rules dialog. Of attendance
// only panel, signInRan and signedIn are read. Nothing without decide, or without units on
// the panel. With "signed-in only" and nobody signed in, the one sentence says that every
// answer will be left out, and how many units that is.
QStringList ruleWarnings(const VoteRules &rules, const VoteFigures &attendance,
                         const LanguageState &language);

// The names of the settings, as the rules dialog offers them.
QString majorityName(Majority majority, const LanguageState &language);
QString baseName(Base base, const LanguageState &language);

}  // namespace tavenra::voting

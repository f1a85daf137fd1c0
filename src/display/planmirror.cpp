/*
 * Keeps one Seat value for each seat of the plan in force and records how the seats differ from
 * what was last taken. The constructor reads the owners through layOut and seatFromOwners; after
 * that, their signals go to change for one seat or changeAll for the whole map. A seat that really
 * changes has its old value noted in changes_ and changed() emitted, and takeChanges hands that
 * record over and starts a new one. votesShown_ decides whether vote answers enter the seats.
 */
#include "display/planmirror.h"

#include "conference/micpanel.h"
#include "conference/seatplanstore.h"
#include "participants/participantmodel.h"
#include "voting/projection.h"
#include "voting/signin.h"
#include "voting/vote.h"

#include <algorithm>

namespace tavenra::display {

PlanMirror::PlanMirror(const Owners &owners, std::function<QString(int)> nameOf, QObject *parent)
    : QObject(parent), owners_(owners), nameOf_(std::move(nameOf))
{
    // votesShown_ has to be settled before layOut, since seatFromOwners reads it. One answered
    // unit among the 256 possible addresses is enough.
    for (int a = 0; a < 256 && !votesShown_; ++a)
        votesShown_ = owners_.vote.unitVote(quint8(a)).answered;
    layOut(owners_.plans.plan());
    // The first layout is the starting point, not a change to report.
    changes_ = {};

    using conference::SpeakingTime;
    connect(&owners_.plans, &conference::SeatPlanStore::changed, this, [this](const auto &plan) {
        layOut(plan);
        emit changed();
    });
    const conference::MicPanel *panel = &owners_.panel;
    connect(panel, &conference::MicPanel::micChanged, this, [this](quint8 unit, bool open) {
        change(unit, [open](Seat &s) {
            s.open = open;
            if (!open)
                s.level = SpeakingTime::Level::Normal;
        });
    });
    connect(panel, &conference::MicPanel::allMicsClosed, this, [this] {
        changeAll([](Seat &s) {
            s.open = false;
            s.level = SpeakingTime::Level::Normal;
        });
    });
    // The panel only grows between the clears of a unit check.
    connect(panel, &conference::MicPanel::buttonCreated, this,
            [this](quint8 address) { change(address, [](Seat &s) { s.online = true; }); });
    connect(panel, &conference::MicPanel::cleared, this,
            [this] { changeAll([](Seat &s) { s.online = false; }); });
    const SpeakingTime *speaking = &owners_.speakingTime;
    connect(speaking, &SpeakingTime::speechChanged, this, [this](const SpeakingTime::Speech &s) {
        change(s.unit, [&s](Seat &seat) {
            seat.level = s.speaking ? s.level : SpeakingTime::Level::Normal;
        });
    });
    connect(speaking, &SpeakingTime::ticked, this,
            [this](const std::vector<SpeakingTime::Speech> &speeches) {
                for (const SpeakingTime::Speech &s : speeches)
                    change(s.unit, [&s](Seat &seat) { seat.level = s.level; });
            });
    const voting::SignIn *signIn = &owners_.signIn;
    // A sign-in opened takes the room over from the vote; a new reading starts the list of
    // those signed in afresh.
    connect(signIn, &voting::SignIn::opened, this, [this] {
        // While this is false, showVote drops answers and seats laid out anew take none from the
        // vote.
        votesShown_ = false;
        changeAll([this](Seat &s) {
            s.answered = false;
            setKey(s, -1);
        });
    });
    connect(signIn, &voting::SignIn::reading, this,
            [this] { changeAll([](Seat &s) { s.signedIn = false; }); });
    connect(signIn, &voting::SignIn::unitSignedIn, this,
            [this](quint8 unit) { change(unit, [](Seat &s) { s.signedIn = true; }); });
    const voting::VoteProcedure *vote = &owners_.vote;
    connect(vote, &voting::VoteProcedure::unitVotesCleared, this, [this] {
        votesShown_ = true;
        changeAll([this](Seat &s) {
            s.answered = false;
            setKey(s, -1);
        });
    });
    connect(vote, &voting::VoteProcedure::unitVoted, this, &PlanMirror::showVote);
    // The keys come and go with the projection.
    connect(&owners_.projection, &voting::Projection::shownChanged, this, [this](bool shown) {
        // The key itself outlives the hiding: a key 2 shows as -1 while hidden and as 2 again
        // afterwards, without asking the vote.
        changeAll([shown](Seat &s) { s.shownKey = shown ? s.key : -1; });
    });
    if (owners_.names) {
        connect(owners_.names, &participants::ParticipantModel::rowsShown, this, [this] {
            for (auto &[address, seat] : seats_) {
                const QString name = nameOf_ ? nameOf_(address) : QString();
                change(address, [&name](Seat &s) { s.name = name; });
            }
        });
    }
}

void PlanMirror::setKey(Seat &seat, int key) const
{
    seat.key = key;
    seat.shownKey = owners_.projection.shown() ? key : -1;
}

PlanMirror::Seat PlanMirror::seatFromOwners(int address, QPoint corner) const
{
    const quint8 unit = quint8(address);
    Seat s;
    s.address = address;
    s.corner = corner;
    s.name = nameOf_ ? nameOf_(address) : QString();
    const std::vector<quint8> &units = owners_.panel.addresses();
    s.online = std::find(units.begin(), units.end(), unit) != units.end();
    s.open = owners_.panel.state().MicOpen[unit] != 0;
    const conference::SpeakingTime::Speech speech = owners_.speakingTime.speech(unit);
    // A level counts only with an open microphone, in line with micChanged, which puts a closed
    // one back to Normal.
    if (s.open && speech.speaking)
        s.level = speech.level;
    s.signedIn = owners_.signIn.isSignedIn(unit);
    if (votesShown_) {
        const voting::UnitVote v = owners_.vote.unitVote(unit);
        s.answered = v.answered;
        setKey(s, v.key ? int(*v.key) : -1);
    }
    return s;
}

void PlanMirror::layOut(const conference::SeatPlan &plan)
{
    std::map<int, Seat> seats;
    for (const auto &[address, corner] : plan.seats)
        seats.emplace(address, seatFromOwners(address, corner));
    if (seats == seats_)
        return;
    // changes_.before is kept although the layout supersedes it, because takeChanges needs its
    // addresses to reset marked_.
    seats_ = std::move(seats);
    changes_.layout = true;
}

// Applies the callable to a copy, so that a call without effect shows in the comparison and is
// neither recorded nor signalled. An address without a placed seat is ignored. The address also
// indexes marked_, so a placed one has to lie in 0..255.
template <typename Change>
void PlanMirror::change(int address, Change &&change)
{
    const auto it = seats_.find(address);
    if (it == seats_.end())
        return;
    Seat seat = it->second;
    change(seat);
    if (seat == it->second)
        return;
    // Just the first change since the last take is noted. A microphone opened and closed again
    // leaves one entry with open false, equal to the seat as it now stands.
    if (!marked_[size_t(address)]) {
        marked_[size_t(address)] = true;
        changes_.before.push_back(it->second);
    }
    it->second = std::move(seat);
    emit changed();
}

template <typename Change>
void PlanMirror::changeAll(Change &&change)
{
    // The parameter hides the method of the same name, hence this->. It is not forwarded, because
    // it is called again for the next seat.
    for (auto &entry : seats_)
        this->change(entry.first, change);
}

void PlanMirror::showVote(const voting::UnitVote &vote)
{
    if (!votesShown_)
        return;
    change(vote.unit, [this, &vote](Seat &s) {
        s.answered = vote.answered;
        setKey(s, vote.key ? int(*vote.key) : -1);
    });
}

PlanMirror::Changes PlanMirror::takeChanges()
{
    Changes taken = std::move(changes_);
    // Moving copies the layout flag and leaves it set in the source, so it needs this reset.
    changes_ = {};
    for (const Seat &s : taken.before)
        marked_[size_t(s.address)] = false;
    // The old values may belong to seats that are gone. They are dropped after the loop above has
    // used them to reset the marks.
    if (taken.layout)
        taken.before.clear();
    return taken;
}

}  // namespace tavenra::display

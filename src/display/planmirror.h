#pragma once

#include "conference/seatplan.h"
#include "conference/speakingtime.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace tavenra::conference {
class MicPanel;
class SeatPlanStore;
}  // namespace tavenra::conference
namespace tavenra::participants {
class ParticipantModel;
}
namespace tavenra::voting {
class Projection;
class SignIn;
class VoteProcedure;
struct UnitVote;
}  // namespace tavenra::voting

namespace tavenra::display {

// What the room view shows of the seat plan in force: each placed seat with its unit's
// participant, whether the unit is on the panel, its microphone and the level of its speech,
// signed in, and during a vote whether it has answered. Fed by the same owners' signals as
// the console's plan; a seat laid out later asks the owners once.
//
// The key a unit pressed comes from VoteProcedure::unitVoted and unitVote alone, which carry
// it only under a named ballot, so a secret ballot's key never enters here. Even a named
// ballot's keys add up to the result, so they are shown only while the projection is shown,
// when the projection window shows the result too.
class PlanMirror : public QObject {
    Q_OBJECT
public:
    struct Seat {
        int address = 0;
        QPoint corner;  // the top-left corner in the plan's units
        QString name;
        bool online = false;  // on the panel
        bool open = false;
        conference::SpeakingTime::Level level = conference::SpeakingTime::Level::Normal;
        bool signedIn = false;
        bool answered = false;  // in the vote shown
        int key = -1;           // the key pressed, named ballots only; -1: none
        int shownKey = -1;      // the key while the projection is shown, else -1

        bool operator==(const Seat &o) const
        {
            return address == o.address && corner == o.corner && name == o.name &&
                   online == o.online && open == o.open && level == o.level &&
                   signedIn == o.signedIn && answered == o.answered && key == o.key &&
                   shownKey == o.shownKey;
        }
        bool operator!=(const Seat &o) const { return !(*this == o); }
    };

    struct Owners {
        const conference::SeatPlanStore &plans;
        const conference::MicPanel &panel;
        const conference::SpeakingTime &speakingTime;
        const voting::SignIn &signIn;
        const voting::VoteProcedure &vote;
        const voting::Projection &projection;
        participants::ParticipantModel *names;  // tells when the participants' names change
    };

    // nameOf: who sits at a unit now (the participant database).
    PlanMirror(const Owners &owners, std::function<QString(int)> nameOf, QObject *parent = nullptr);

    // The placed seats by address; empty without a plan.
    const std::map<int, Seat> &seats() const { return seats_; }

    // What changed since the last take: the plan laid out anew (every seat), or the seats
    // whose look changed, each as it was at the last take. Emptied by the take.
    struct Changes {
        bool layout = false;
        std::vector<Seat> before;
        bool empty() const { return !layout && before.empty(); }
    };
    Changes takeChanges();

signals:
    void changed();

private:
    void layOut(const conference::SeatPlan &plan);
    Seat seatFromOwners(int address, QPoint corner) const;
    template <typename Change>
    void change(int address, Change &&change);
    template <typename Change>
    void changeAll(Change &&change);
    void showVote(const voting::UnitVote &vote);
    void setKey(Seat &seat, int key) const;

    Owners owners_;
    std::function<QString(int)> nameOf_;
    std::map<int, Seat> seats_;
    bool votesShown_ = false;
    std::array<bool, 256> marked_{};
    Changes changes_;
};

}  // namespace tavenra::display

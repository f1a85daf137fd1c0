#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "conference/seatplan.h"
#include "conference/speakerlist.h"
#include "reports/seatpainter.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QString>

#include <array>
#include <map>
#include <vector>

class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

namespace tavenra::conference {
class MicPanel;
class SeatPlanStore;
class SpeakingTime;
}  // namespace tavenra::conference
namespace tavenra::participants {
class ParticipantDb;
}
namespace tavenra::voting {
class SignIn;
class VoteProcedure;
struct UnitVote;
}  // namespace tavenra::voting

namespace tavenra::ui {

class SeatItem;

// The seat plan as a scene of seats: one more view of the panel's state, like the buttons.
// Each seat is drawn from what the owners' signals carry (the microphone from MicPanel, the
// speech from SpeakingTime, sign-in from SignIn, the vote from VoteProcedure, which never
// hands over a secret ballot's key); a seat made later asks the owners once. The plan itself
// (where seats stand) is the SeatPlanStore's, or the editor's draft while it runs.
//
// The vote's marks show from a vote's start until a sign-in opens, which takes the room over.
class SeatPlanScene : public QGraphicsScene {
    Q_OBJECT
public:
    // The owners the seats are drawn from, and the panel a click acts on.
    struct Sources {
        const LanguageState &language;
        conference::MicPanel &panel;
        const conference::SpeakingTime &speakingTime;
        const voting::SignIn &signIn;
        const voting::VoteProcedure &vote;
        participants::ParticipantDb &participants;
        const conference::SeatPlanStore &plans;
        Notifier &notifier;
        // Each unit's place in it, on the conference page's plan.
        const conference::SpeakerList &speakers;
    };
    enum class Use {
        // The conference page: the units not placed in a tray beside the plan, the speaking
        // time, the places in the speakers list, clicks on seats, the editor.
        Console,
        // The projection: the placed seats alone, read-only; open microphones without their
        // speaking time.
        Projection,
    };
    // The gap between the tray and the room.
    static constexpr int TrayGap = 48;

    SeatPlanScene(const Sources &sources, Use use, QObject *parent = nullptr);
    ~SeatPlanScene() override;

    // Lays the seats out as plan says (the plan in force follows by itself outside the
    // editor).
    void showPlan(const conference::SeatPlan &plan);
    const conference::SeatPlan &shownPlan() const { return plan_; }
    // The editor: seats move on the grid and can be chosen; the room is drawn with its grid.
    void setEditing(bool editing);
    bool editing() const { return editing_; }

    // What a view fits: the room, its picture and the tray, with a margin.
    QRectF contentRect() const;
    // Scales and centres view so that the content fills it, never beyond maxScale.
    void fitInto(QGraphicsView &view, double maxScale) const;
    QRectF trayRect() const { return tray_; }
    // The plan as the seats stand in the editor: a seat dropped in the tray leaves the plan,
    // the others are placed where they stand (on the grid, inside the room).
    conference::SeatPlan planAsPlaced() const;
    // The seats chosen in the editor, by address.
    std::vector<int> chosen() const;
    void choose(const std::vector<int> &addresses);
    // The seat of a unit, or null when the plan shows none.
    SeatItem *seat(int address) const;
    // Where a unit's seat stands in the scene (for a click), or a null rectangle.
    QRectF seatRect(int address) const;
    // Whether the plan's picture could be read.
    bool hasBackground() const { return !background_.isNull(); }
    const QImage &background() const { return background_; }

signals:
    // A seat clicked with Ctrl held (Ctrl and Shift: a reply), outside the editor: the unit
    // asks for the floor, as by a Ctrl-click on its button; its microphone stays as it is.
    void requestClicked(quint8 address, tavenra::conference::SpeakerList::Kind kind);
    // A drag in the editor ended: planAsPlaced may differ from the plan shown.
    void seatsMoved();
    // The seats or the room changed their extent: the views fit again.
    void layoutChanged();

protected:
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    reports::SeatLook lookFromOwners(int address);
    void relayoutSoon();
    void relayout();
    void placeTray(const std::vector<int> &units, const QRectF &room);
    void loadBackground();
    QRectF room() const;
    template <typename Change>
    void change(int address, Change &&change);
    void showOpen(quint8 address, bool open);
    void showVote(const voting::UnitVote &vote);
    void hideVotes();
    void refreshNames();
    void showPlaces(const std::vector<conference::SpeakerList::Request> &requests);

    Sources sources_;
    const Use use_;
    const QString fontFamily_;
    conference::SeatPlan plan_;
    bool editing_ = false;
    bool relayoutQueued_ = false;
    bool votesShown_ = false;
    std::map<int, SeatItem *> seats_;
    QRectF tray_;
    QGraphicsRectItem *trayBox_ = nullptr;
    QGraphicsSimpleTextItem *trayCaption_ = nullptr;
    QGraphicsPixmapItem *picture_ = nullptr;
    QString backgroundFile_;
    QImage background_;
};

}  // namespace tavenra::ui

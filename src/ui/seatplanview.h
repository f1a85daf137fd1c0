#pragma once

#include "conference/seatplan.h"
#include "ui/seatplanscene.h"

#include <QWidget>

#include <memory>

class QGraphicsView;
class QLabel;
class QSpinBox;
class QToolButton;
class QUndoStack;

namespace tavenra::ui {

class SeatLegend;

// The seat plan on the conference page, in the place of the buttons when the operator
// chooses it: the seats (a click on one is a click on its button), the tray of units not
// placed, and the editor. The editor works on a draft of the plan: seats dragged on the grid
// (several at once when chosen together, into the tray to take them off), rows and
// horseshoes of the chosen seats, the room's picture, zoom; every step can be undone and
// redone. Leaving the editor stores the draft through the SeatPlanStore.
//
// The scene is made the first time the plan is shown: a console that shows the buttons
// spends nothing on it.
class SeatPlanView : public QWidget {
    Q_OBJECT
public:
    SeatPlanView(const SeatPlanScene::Sources &sources, conference::SeatPlanStore &plans,
                 QWidget *parent = nullptr);
    ~SeatPlanView() override;

    static QString captionOf(const char *control, bool english);

    // The scene, made now if it was not yet.
    SeatPlanScene &scene();
    bool editing() const { return editing_; }
    // Into the editor, or out of it: leaving stores the draft (when it differs from the plan
    // in force). A store that fails is told, and the editor stays open with its draft.
    void setEditing(bool editing);
    const conference::SeatPlan &draft() const { return draft_; }
    QUndoStack &undoStack() { return *undo_; }
    // The scale the plan is drawn at (1: a plan unit a pixel).
    double zoom() const;
    void zoomToFit();

signals:
    // A seat clicked with Ctrl held (Ctrl and Shift: a reply): the unit asks for the floor,
    // as by a Ctrl-click on its button.
    void requestClicked(quint8 address, tavenra::conference::SpeakerList::Kind kind);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class PlanChange;
    void setDraft(const conference::SeatPlan &plan, const std::vector<int> &chosen);
    void change(const conference::SeatPlan &after, const QString &what,
                const std::vector<int> &chosen);
    void seatsMoved();
    // The room the units of the draft already placed take (null when none is).
    QRect placedRect(const std::vector<int> &units) const;
    void arrangeInRows();
    void arrangeInArc();
    void removeChosen();
    void chooseBackground();
    void removeBackground();
    void showTools();

    SeatPlanScene::Sources sources_;
    conference::SeatPlanStore &plans_;
    std::unique_ptr<SeatPlanScene> scene_;
    QUndoStack *undo_ = nullptr;
    conference::SeatPlan draft_;
    bool editing_ = false;

    QGraphicsView *view = nullptr;
    QToolButton *editButton = nullptr;
    QToolButton *undoButton = nullptr;
    QToolButton *redoButton = nullptr;
    QToolButton *rowsButton = nullptr;
    QLabel *perRowLabel = nullptr;
    QSpinBox *perRowBox = nullptr;
    QToolButton *arcButton = nullptr;
    QToolButton *removeButton = nullptr;
    QToolButton *backgroundButton = nullptr;
    QToolButton *noBackgroundButton = nullptr;
    QToolButton *fitButton = nullptr;
    SeatLegend *legend = nullptr;
};

}  // namespace tavenra::ui

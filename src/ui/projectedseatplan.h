#pragma once

#include "ui/seatplanscene.h"

#include <QWidget>

#include <memory>

class QGraphicsView;

namespace tavenra::ui {

class SeatLegend;

// The seat plan on the projection, read-only: the placed seats with their open microphones,
// the seats signed in and, during a vote, those that have answered (the key only for a named
// ballot, as VoteProcedure hands it over). An option of the projection, off at first; the
// projection holds it beside its charts. Its scene is made the first time it is shown.
class ProjectedSeatPlan : public QWidget {
    Q_OBJECT
public:
    explicit ProjectedSeatPlan(const SeatPlanScene::Sources &sources, QWidget *parent = nullptr);
    ~ProjectedSeatPlan() override;

    SeatPlanScene &scene();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    SeatPlanScene::Sources sources_;
    std::unique_ptr<SeatPlanScene> scene_;
    QGraphicsView *view = nullptr;
    SeatLegend *legend = nullptr;
};

}  // namespace tavenra::ui

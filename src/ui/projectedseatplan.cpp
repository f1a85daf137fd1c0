#include "ui/projectedseatplan.h"

#include "ui/seatlegend.h"

#include <QGraphicsView>
#include <QVBoxLayout>

namespace tavenra::ui {

ProjectedSeatPlan::ProjectedSeatPlan(const SeatPlanScene::Sources &sources, QWidget *parent)
    : QWidget(parent), sources_(sources)
{
    setObjectName(QStringLiteral("ProjectedSeatPlan"));
    // It shares the projection's middle with the charts, whatever the size of its scene (a
    // graphics view asks for its scene's size).
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    view = new QGraphicsView(this);
    view->setObjectName(QStringLiteral("ProjectedSeatPlanGraphics"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setInteractive(false);
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legend = new SeatLegend(sources_.language, false, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(view, 1);
    layout->addWidget(legend);
}

ProjectedSeatPlan::~ProjectedSeatPlan() { view->setScene(nullptr); }

SeatPlanScene &ProjectedSeatPlan::scene()
{
    if (!scene_) {
        scene_ = std::make_unique<SeatPlanScene>(sources_, SeatPlanScene::Use::Projection);
        connect(scene_.get(), &SeatPlanScene::layoutChanged, this, &ProjectedSeatPlan::fit);
        view->setScene(scene_.get());
    }
    return *scene_;
}

void ProjectedSeatPlan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scene();
    fit();
}

void ProjectedSeatPlan::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The legend's texts grow with the projection as the seats do, as far as its width has
    // room for them.
    int pixels = qBound(12, height() / 28, 28);
    legend->setTextSize(pixels);
    const int room = width() - 16;
    if (legend->sizeHint().width() > room)
        pixels = qMax(8, pixels * room / legend->sizeHint().width());
    legend->setTextSize(pixels);
    legend->setFixedHeight(pixels * 2);
    fit();
}

void ProjectedSeatPlan::fit()
{
    if (scene_)
        scene_->fitInto(*view, 3.0);
}

}  // namespace tavenra::ui

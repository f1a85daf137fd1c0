#pragma once

#include "reports/seatpainter.h"

#include <QGraphicsItem>
#include <QString>

#include <functional>

namespace tavenra::ui {

// One seat of the seat plan: a unit drawn where its delegate sits, as reports::paintSeat
// draws it. It keeps only what it shows (its look); the scene tells it what changed.
//
// Outside the plan's editor it is a button: a press tells pressed, a release of the left
// button over it tells clicked, with the keys held. In the editor it moves on the grid and can
// be chosen.
class SeatItem : public QGraphicsItem {
public:
    SeatItem(int address, const QString &fontFamily);

    int address() const { return look_.address; }
    const reports::SeatLook &look() const { return look_; }
    // Repaints only when the look changed.
    void setLook(const reports::SeatLook &look);

    void setEditable(bool editable);
    // What a press and a click on the seat do outside the editor.
    void setActions(std::function<void(int address)> pressed,
                    std::function<void(int address, Qt::KeyboardModifiers keys)> clicked);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    reports::SeatLook look_;
    QString fontFamily_;
    bool editable_ = false;
    std::function<void(int)> pressed_;
    std::function<void(int, Qt::KeyboardModifiers)> clicked_;
};

}  // namespace tavenra::ui

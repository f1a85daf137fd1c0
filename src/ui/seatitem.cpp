/*
 * Shows one seat and handles the mouse in one of two ways, chosen by editable_. In the editor,
 * events go to QGraphicsItem, which moves and selects the seat, while itemChange snaps the
 * position. Outside it, press and release call the functions given to setActions. What is drawn
 * and the address passed on both come from look_.
 */
#include "ui/seatitem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

namespace tavenra::ui {

SeatItem::SeatItem(int address, const QString &fontFamily) : fontFamily_(fontFamily)
{
    look_.address = address;
    // Without this flag Qt does not report position changes to itemChange, and the seat would not
    // keep to the grid.
    setFlag(ItemSendsGeometryChanges);
    setAcceptedMouseButtons(Qt::AllButtons);
}

void SeatItem::setLook(const reports::SeatLook &look)
{
    if (look == look_)
        return;
    // The whole name where the seat has room for part of it.
    if (look.name != look_.name)
        setToolTip(look.name.isEmpty() ? QString()
                                       : QStringLiteral("%1  %2").arg(look.address).arg(look.name));
    look_ = look;
    update();
}

void SeatItem::setEditable(bool editable)
{
    editable_ = editable;
    setFlag(ItemIsMovable, editable);
    setFlag(ItemIsSelectable, editable);
    if (!editable)
        setSelected(false);
    setCursor(QCursor(editable ? Qt::SizeAllCursor : Qt::PointingHandCursor));
}

void SeatItem::setActions(std::function<void(int)> pressed,
                          std::function<void(int, Qt::KeyboardModifiers)> clicked)
{
    pressed_ = std::move(pressed);
    clicked_ = std::move(clicked);
    setCursor(QCursor(Qt::PointingHandCursor));
}

// Wider than the seat by the margin on each side, because the selection is painted there and
// painting must stay inside this rectangle.
QRectF SeatItem::boundingRect() const
{
    const double m = reports::SelectionMargin;
    return QRectF(-m, -m, conference::SeatWidth + 2 * m, conference::SeatHeight + 2 * m);
}

void SeatItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    reports::paintSeat(*painter, look_, isSelected(), fontFamily_);
}

QVariant SeatItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Dragged in the editor, a seat keeps to the grid, and may leave the room for the tray.
    if (change == ItemPositionChange && editable_) {
        const QPointF p = value.toPointF();
        // Rounds to the nearest grid line: with a step of 10, 37 gives 40 and -14 gives -10.
        const auto step = [](double v) {
            return double(std::lround(v / conference::GridStep) * conference::GridStep);
        };
        return QPointF(step(p.x()), step(p.y()));
    }
    if (change == ItemSelectedHasChanged)
        update();
    return QGraphicsItem::itemChange(change, value);
}

void SeatItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (editable_) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    // Taken, so the release comes here too; any button selects the unit, as on its button.
    event->accept();
    if (pressed_)
        pressed_(address());
}

void SeatItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (editable_) {
        QGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    // The position is in the seat's own coordinates, without the selection margin. Dragging off
    // the seat before letting go thus cancels the click, though pressed_ has already been called.
    if (event->button() == Qt::LeftButton &&
        QRectF(0, 0, conference::SeatWidth, conference::SeatHeight).contains(event->pos()) &&
        clicked_)
        clicked_(address(), event->modifiers());
}

}  // namespace tavenra::ui

/*
 * Keeps the state of one microphone and paints it on a tool button. The setters store a changed
 * value and mark what must be repainted; paintEvent() then turns open_, speech_ and the pointer's
 * state into a Look through lookOf(), draws the matching picture from face(), and puts the address
 * and the time over it. face() shares its pictures through the application-wide QPixmapCache under
 * a small number that paintEvent() works out, so that number and lookOf() have to change together.
 */
#include "ui/micbutton.h"

#include "base/miccolours.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace tavenra::ui {

const QColor MicButton::PanelColour(miccolours::Panel);
const QRect MicButton::ClockRect(6, 4, 68, 17);

namespace {

using Level = conference::SpeakingTime::Level;
using Look = MicButton::Look;

// Closed, a closed one under the pointer or pressed, open, near the limit, at the limit.
Look lookOf(bool open, Level speech, bool hover, bool down)
{
    namespace c = miccolours;
    // A closed button ignores the speech level. Pressing changes the background and hovering the
    // border, independently of each other, which makes four closed looks.
    if (!open) {
        return {down ? QColor(0x7F, 0x9F, 0xC4) : MicButton::PanelColour,
                hover ? QColor(0x2F, 0x5F, 0x9A) : QColor(c::ClosedBorder), 1,
                QColor(c::ClosedText)};
    }
    switch (speech) {
    case Level::Warning:
        return {QColor(c::Warning), QColor(c::WarningBorder), 3, QColor(c::WarningText)};
    case Level::Over:
        return {QColor(c::Over), QColor(c::OverBorder), 3, QColor(c::OverText)};
    case Level::Normal:
        break;
    }
    return {QColor(c::Open), QColor(c::OpenBorder), 3, QColor(c::OpenText)};
}

const char *speechName(Level level)
{
    switch (level) {
    case Level::Warning:
        return "warn";
    case Level::Over:
        return "over";
    case Level::Normal:
        break;
    }
    return "";
}

// Readable on every colour the button takes.
const QColor ClockBackground(16, 36, 62, 170);
const qreal Radius = 4;

}  // namespace

MicButton::MicButton(quint8 address, QWidget *parent) : QToolButton(parent), address_(address)
{
    // Qt no longer erases the area before paintEvent(), so the picture from face() has to cover
    // the whole button, corners included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setText(QString::number(address));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setProperty("open", false);
    setProperty("speech", QByteArray());
}

void MicButton::setOpen(bool open)
{
    if (open_ == open)
        return;
    open_ = open;
    setProperty("open", open);
    update();
}

void MicButton::setSpeech(Level level)
{
    if (speech_ == level)
        return;
    speech_ = level;
    setProperty("speech", QByteArray(speechName(level)));
    // The closed look does not depend on the level, so a closed button only remembers it until
    // setOpen() repaints.
    if (open_)
        update();
}

void MicButton::setClock(const QString &clock)
{
    if (clock_ == clock)
        return;
    clock_ = clock;
    update(ClockRect);
}

bool MicButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        if (!open_)
            update();
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

QPixmap MicButton::face(const Look &look, int key) const
{
    // The face (the colours, the border and the picture) is the same for every button in
    // the same state: it is drawn once and shared, and a repaint only copies it.
    const qreal ratio = devicePixelRatioF();
    // The colours are not part of this string: the number in key has to stand for them. Size,
    // pixel ratio and icon are, so a change to one of these leads to a new picture instead of a
    // stale one.
    const QString cacheKey = QStringLiteral("tavenra-mic-%1-%2x%3-%4-%5")
                                 .arg(key)
                                 .arg(width())
                                 .arg(height())
                                 .arg(ratio)
                                 .arg(icon().cacheKey());
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;

    // Sized in device pixels: 80 by 90 at a ratio of 1.5 gives 120 by 135. With the ratio set on
    // the pixmap, the painting below still works in the button's own coordinates.
    pixmap = QPixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(PanelColour);  // the corners outside the rounded border show the panel
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its outline, so a border of 3 is moved in by 1.5 to keep its outer half
    // from being cut off.
    const qreal half = look.borderWidth / 2.0;
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.setBrush(look.background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), Radius, Radius);
    if (!icon().isNull()) {
        const QPixmap picture = icon().pixmap(iconSize(), ratio);
        const QSize shown = picture.deviceIndependentSize().toSize();
        const QRect area = pictureArea(look.borderWidth);
        // QRect::center() rounds down for an even size, hence the 1: a picture 32 wide in an area
        // from 3 to 76 starts at 39 - 16 + 1 = 24, leaving 21 on both sides.
        painter.drawPixmap(QRect(QPoint(area.center().x() - shown.width() / 2 + 1,
                                        area.center().y() - shown.height() / 2 + 1),
                                 shown),
                           picture);
    }
    painter.end();
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

QRect MicButton::pictureArea(int borderWidth) const
{
    QRect area = rect().adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    area.setHeight(iconSize().height() + 4);
    return area;
}

void MicButton::paintEvent(QPaintEvent *)
{
    // Qt clips to the region marked: a tick repaints only the time's rectangle.
    QPainter painter(this);
    const bool hover = underMouse();
    const bool down = isDown();
    const Look look = lookOf(open_, speech_, hover, down);
    // Closed looks take 0 to 3 (hovered and pressed is 1 + 2 = 3) and open ones start from 4,
    // which keeps their cached pictures apart as long as no Level is negative.
    const int key = open_ ? 4 + int(speech_) : int(hover) + 2 * int(down);
    painter.drawPixmap(0, 0, face(look, key));

    // The address centred under the picture, inside the border.
    QRect textRect =
        rect().adjusted(look.borderWidth, look.borderWidth, -look.borderWidth, -look.borderWidth);
    textRect.setTop(pictureArea(look.borderWidth).bottom());
    painter.setPen(look.text);
    painter.drawText(textRect, Qt::AlignCenter, text());

    if (!clock_.isEmpty())
        paintClock(painter);
}

void MicButton::paintClock(QPainter &painter) const
{
    // Everything drawn here has to stay inside ClockRect, the only part setClock() marks for
    // repainting.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ClockBackground);
    painter.drawRoundedRect(QRectF(ClockRect), 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(ClockRect, Qt::AlignCenter, clock_);
}

}  // namespace tavenra::ui

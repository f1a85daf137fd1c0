/*
 * Draws a seating plan with any QPainter, from the whole room down to the marks on one seat.
 * paintPlan fits the room into a target rectangle, lays the background faintly beneath, and asks
 * its callback for the look of each seat, which paintSeat then draws in plan units with its corner
 * at the origin. The mark painters work in whatever box they are given and leave the painter's pen
 * and brush changed, so later steps set their own. The fonts are shared through a cache that holds
 * one family at a time.
 */
#include "reports/seatpainter.h"

#include "base/miccolours.h"
#include "base/votecolours.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace tavenra::reports {

namespace {

using conference::SeatHeight;
using conference::SeatWidth;

struct Colours {
    QColor fill;
    QColor border;
    QColor text;
    double borderWidth;
};

// The first state that applies wins: an offline seat looks offline even if it is open or speaking,
// and the speech state counts only for an open one.
Colours coloursOf(const SeatLook &look)
{
    namespace c = miccolours;
    if (!look.online)
        return {QColor(0xEE, 0xF1, 0xF5), QColor(0x9A, 0xA8, 0xB8), QColor(0x6B, 0x78, 0x88), 1};
    if (!look.open)
        return {QColor(c::Panel), QColor(c::ClosedBorder), QColor(c::ClosedText), 1};
    switch (look.speech) {
    case SeatLook::Speech::Warning:
        return {QColor(c::Warning), QColor(c::WarningBorder), QColor(c::WarningText), 3};
    case SeatLook::Speech::Over:
        return {QColor(c::Over), QColor(c::OverBorder), QColor(c::OverText), 3};
    case SeatLook::Speech::Normal:
        break;
    }
    return {QColor(c::Open), QColor(c::OpenBorder), QColor(c::OpenText), 3};
}

// The faces of a seat's texts, made once per family: a paint of 256 seats makes no font.
struct Faces {
    QFont address, name, clock, mark;
};

// The reference points into the cache, so a call with another family changes what it shows.
// paintSeat can hold it throughout because it passes the same family on to the marks.
const Faces &facesOf(const QString &family)
{
    static QString lastFamily;
    static Faces faces;
    // An unset lastFamily equals an empty family name; without this flag a first call with an
    // empty name would return faces never set up.
    static bool made = false;
    if (!made || family != lastFamily) {
        const auto face = [&](int pixels, bool bold) {
            QFont f(family);
            f.setPixelSize(pixels);
            f.setBold(bold);
            // The plan is drawn at any scale: outlines, not hinted pixels, keep the texts in
            // place as the window grows.
            f.setHintingPreference(QFont::PreferNoHinting);
            return f;
        };
        faces = {face(18, true), face(17, false), face(13, true), face(11, true)};
        lastFamily = family;
        made = true;
    }
    return faces;
}

// Both axes are measured by the box's width, so the box should be square. In a box of 18 the
// stroke runs from (4.32, 9.36) through (7.74, 12.6) to (13.86, 5.76), 2.7 wide.
void tick(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const double w = box.width();
    QPainterPath path;
    path.moveTo(box.left() + w * 0.24, box.top() + w * 0.52);
    path.lineTo(box.left() + w * 0.43, box.top() + w * 0.70);
    path.lineTo(box.left() + w * 0.77, box.top() + w * 0.32);
    painter.setPen(QPen(colour, w * 0.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

constexpr double MarkSize = 18;

}  // namespace

void paintSignedInMark(QPainter &painter, const QRectF &box)
{
    const double d = qMin(box.width(), box.height());
    const QRectF disc(box.center() - QPointF(d / 2, d / 2), QSizeF(d, d));
    painter.setPen(QPen(Qt::white, d * 0.08));
    painter.setBrush(QColor(0x1E, 0x7B, 0x34));
    painter.drawEllipse(disc);
    tick(painter, disc, Qt::white);
}

// A negative key draws a tick instead of a number. Keys 1 to 3 take the first three vote colours;
// 0 and anything above 3 share the fourth.
void paintVoteMark(QPainter &painter, const QRectF &box, int key, const QString &fontFamily)
{
    const double d = qMin(box.width(), box.height());
    const QRectF square(box.center() - QPointF(d / 2, d / 2), QSizeF(d, d));
    QColor fill(0x3B, 0x4A, 0x5C);  // answered, the key not shown
    if (key >= 1 && key <= 3)
        fill = QColor(QRgb(VoteColours[key - 1]));
    else if (key >= 0)
        fill = QColor(QRgb(VoteColours[3]));
    painter.setPen(QPen(Qt::white, d * 0.08));
    painter.setBrush(fill);
    painter.drawRoundedRect(square, d * 0.18, d * 0.18);
    if (key < 0) {
        tick(painter, square, Qt::white);
        return;
    }
    QFont f = facesOf(fontFamily).mark;
    // A pixel size must be above zero, hence the floor of 1 for tiny boxes; a mark of 18 gets 14.
    f.setPixelSize(qMax(1, int(d * 0.8)));
    const QFont before = painter.font();
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(square, Qt::AlignCenter, QString::number(key));
    painter.setFont(before);
}

QRectF paintListPlace(QPainter &painter, const QRectF &box, int place, const QString &fontFamily)
{
    // The ink of the projection's board, which lists the same places.
    const QColor ink(0x0B, 0x3D, 0x91);
    const QString text = QString::number(place);
    QFont f = facesOf(fontFamily).clock;
    f.setPixelSize(qMax(1, int(box.height() * 0.8)));
    // The tag keeps to the box's right edge and grows leftwards with its text, even past the box.
    // At a height of 15 it is at least 19.5 wide, and wider once the number takes more than 10.5.
    const double width =
        qMax(box.height() * 1.3, QFontMetricsF(f).horizontalAdvance(text) + box.height() * 0.6);
    const QRectF tag(box.right() - width, box.top(), width, box.height());
    const QFont before = painter.font();
    painter.setPen(QPen(ink, qMax(1.0, box.height() * 0.09)));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(tag, box.height() * 0.3, box.height() * 0.3);
    painter.setFont(f);
    painter.drawText(tag, Qt::AlignCenter, text);
    painter.setFont(before);
    return tag;
}

void paintSeat(QPainter &painter, const SeatLook &look, bool selected, const QString &fontFamily)
{
    const Faces &faces = facesOf(fontFamily);
    const Colours colours = coloursOf(look);
    const QRectF seat(0, 0, SeatWidth, SeatHeight);
    painter.setRenderHint(QPainter::Antialiasing);

    if (selected) {
        painter.setPen(QPen(QColor(0x00, 0x50, 0xC8), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so pulling the path in by 1 puts the outer
        // edge exactly at SelectionMargin.
        painter.drawRoundedRect(seat.adjusted(-SelectionMargin + 1, -SelectionMargin + 1,
                                              SelectionMargin - 1, SelectionMargin - 1),
                                7, 7);
    }
    // Half the border's width is taken off each side so that the stroke stays within the seat: 1.5
    // for a border of 3.
    const double half = colours.borderWidth / 2;
    QPen border(colours.border, colours.borderWidth);
    if (!look.online)
        border.setStyle(Qt::DashLine);
    painter.setPen(border);
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(seat.adjusted(half, half, -half, -half), 5, 5);

    const double inner = 3 + half;
    painter.setPen(colours.text);
    painter.setFont(faces.address);
    const QRectF top(inner + 2, inner - 1, SeatWidth - 2 * inner - 2, 20);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, QString::number(look.address));

    // The marks stand in the top right corner: signed in outermost, the vote beside it.
    double markRight = SeatWidth - inner;
    // Without a sign-in mark the vote mark moves into the corner itself; with one it starts 20
    // units further left.
    if (look.signedIn) {
        paintSignedInMark(painter, QRectF(markRight - MarkSize, inner, MarkSize, MarkSize));
        markRight -= MarkSize + 2;
    }
    if (look.answered)
        paintVoteMark(painter, QRectF(markRight - MarkSize, inner, MarkSize, MarkSize), look.key,
                      fontFamily);

    if (!look.name.isEmpty()) {
        // The marks may have changed the pen, so the text colour is set again.
        painter.setPen(colours.text);
        painter.setFont(faces.name);
        const QRectF line(inner + 2, 21, SeatWidth - 2 * inner - 4, 19);
        const QString shown =
            QFontMetricsF(faces.name).elidedText(look.name, Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    if (!look.clock.isEmpty()) {
        // The clock ends at inner + 41 and the box for the list place starts at inner + 44, which
        // keeps a gap of 3 between them.
        const QRectF clock(inner + 1, SeatHeight - inner - 15, 40, 15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(16, 36, 62, 170));
        painter.drawRoundedRect(clock, 3, 3);
        painter.setPen(Qt::white);
        painter.setFont(faces.clock);
        painter.drawText(clock, Qt::AlignCenter, look.clock);
    }

    // Its place in the speakers list, where the clock leaves room: the bottom right corner.
    if (look.place > 0)
        paintListPlace(painter,
                       QRectF(inner + 44, SeatHeight - inner - 15, SeatWidth - 2 * inner - 45, 15),
                       look.place, fontFamily);
}

// The picture always spans the room's width and keeps its proportions: one of 2000 by 1000 is half
// as high as RoomWidth. The width check also guards the division.
QRectF pictureRect(const QImage &background)
{
    if (background.isNull() || background.width() <= 0)
        return QRectF();
    return QRectF(0, 0, conference::RoomWidth,
                  double(conference::RoomWidth) * background.height() / background.width());
}

QRectF roomBounds(const conference::SeatPlan &plan, const QImage &background)
{
    // Uniting with a null rectangle leaves the other unchanged, so a missing picture adds nothing
    // to the bounds.
    return QRectF(conference::seatsBounds(plan)) | pictureRect(background);
}

// Gives a null image for an empty path, another format or a failed read; paintPlan then draws the
// seats alone.
QImage readBackground(const QString &path, int width)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return QImage();
    // A large photograph is decoded at the size it is drawn (JPEG decodes smaller by itself).
    const QSize size = reader.size();
    // Only wider pictures are scaled: 6000 by 4000 at a width of 1500 becomes 1500 by 1000. The
    // product is taken in 64 bits so that it cannot overflow an int, and a very flat picture keeps
    // at least one row.
    if (size.isValid() && size.width() > width)
        reader.setScaledSize(
            QSize(width, qMax(1, int(qint64(size.height()) * width / size.width()))));
    return reader.read();
}

void paintPlan(QPainter &painter, const QRectF &target, const conference::SeatPlan &plan,
               const QImage &background, const std::function<SeatLook(int)> &lookOf,
               const QString &fontFamily)
{
    const QRectF room = roomBounds(plan, background);
    if (room.isEmpty() || target.isEmpty())
        return;
    // The smaller ratio lets the whole room fit without distortion.
    const double scale = qMin(target.width() / room.width(), target.height() / room.height());
    painter.save();
    // These three steps depend on their order. For a room of 200 by 100 at (10, 20) and a target
    // of 400 by 400 from the origin, the scale is 2, the first step moves to (0, 100), and the
    // last brings the room's own corner there.
    painter.translate(target.center() - QPointF(room.width(), room.height()) * scale / 2);
    painter.scale(scale, scale);
    painter.translate(-room.topLeft());
    if (!background.isNull()) {
        painter.setOpacity(0.35);
        painter.drawImage(pictureRect(background), background);
        // Full opacity has to return before the seats, or they would be as faint as the picture.
        painter.setOpacity(1);
    }
    for (const auto &[address, corner] : plan.seats) {
        // Each seat is placed from the room's origin, so its shift must be undone before the next;
        // this also drops the pen, brush and font paintSeat leaves behind.
        painter.save();
        painter.translate(corner);
        paintSeat(painter, lookOf(address), false, fontFamily);
        painter.restore();
    }
    painter.restore();
}

}  // namespace tavenra::reports

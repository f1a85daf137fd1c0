#pragma once

#include "conference/seatplan.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace tavenra::reports {

// How one seat of the plan looks: what its owners say of the unit, gathered by the view that
// draws it (the conference page's plan, the projection's, the attendance report's page).
struct SeatLook {
    enum class Speech : quint8 { Normal, Warning, Over };

    int address = 0;
    QString name;
    bool online = true;  // the unit is on the panel; a seat without one is drawn faint
    bool open = false;
    Speech speech = Speech::Normal;  // near the speech's limit, at it
    QString clock;                   // m:ss of the speech, empty for none
    bool signedIn = false;
    bool answered = false;  // in the vote shown
    int key = -1;           // the key pressed, for a named ballot only; -1 none shown
    int place = 0;          // the unit's place in the speakers list from 1; 0 not listed

    bool operator==(const SeatLook &o) const
    {
        return address == o.address && name == o.name && online == o.online && open == o.open &&
               speech == o.speech && clock == o.clock && signedIn == o.signedIn &&
               answered == o.answered && key == o.key && place == o.place;
    }
    bool operator!=(const SeatLook &o) const { return !(*this == o); }
};

// How far a chosen seat's outline stands outside it, in the plan's units.
constexpr double SelectionMargin = 3;

// Draws a seat in the plan's units: the seat stands at (0, 0) and is conference::SeatWidth ×
// SeatHeight; the painter's transform puts it in place and gives it its size, texts and
// marks alike. The colours of an open microphone and of its limits are the buttons'. A seat
// chosen in the plan's editor is selected: an outline stands around it.
void paintSeat(QPainter &painter, const SeatLook &look, bool selected, const QString &fontFamily);

// The marks of a seat, for a legend as well: signed in (a green disc with a tick) and the
// answer to a vote (a square: the key in its option's colour, or a tick when the key is not
// shown), each centred in box.
void paintSignedInMark(QPainter &painter, const QRectF &box);
void paintVoteMark(QPainter &painter, const QRectF &box, int key, const QString &fontFamily);
// A place in the speakers list: its number in a small outlined tag standing on the bottom
// right corner of box, as wide as the number needs. Returns the tag's rectangle.
QRectF paintListPlace(QPainter &painter, const QRectF &box, int place, const QString &fontFamily);

// Where the room's picture stands in the plan's units: conference::RoomWidth wide from the
// room's corner, its height by its proportions; null for no picture.
QRectF pictureRect(const QImage &background);
// The room: where the plan's seats and its picture stand, in the plan's units (null for an
// empty plan without a picture). The picture is drawn conference::RoomWidth wide.
QRectF roomBounds(const conference::SeatPlan &plan, const QImage &background);
// The picture of a plan (a PNG or a JPEG file; anything else is none), read at most width
// pixels wide.
QImage readBackground(const QString &path, int width = conference::RoomWidth);

// The whole plan scaled into target, keeping its proportions: the picture faint under the
// seats, each seat as lookOf(address) says.
void paintPlan(QPainter &painter, const QRectF &target, const conference::SeatPlan &plan,
               const QImage &background, const std::function<SeatLook(int)> &lookOf,
               const QString &fontFamily);

}  // namespace tavenra::reports

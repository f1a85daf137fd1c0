#pragma once

#include "base/state.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <map>
#include <vector>

namespace tavenra::conference {

// The seat plan: where each unit's delegate sits in the room, as the operator laid it out.
// Positions are the top-left corners of the seats in the plan's own units (a seat is
// SeatWidth × SeatHeight of them), never left of or above the room's corner; the editor puts
// them on the grid.
// The plan says where seats are, nothing else: microphones, sign-in and votes stay with
// their owners, and the views draw a seat from them.
struct SeatPlan {
    static constexpr int Version = 1;

    std::map<int, QPoint> seats;  // address 0..255 → top-left corner
    // The room's picture: a PNG or JPEG file, relative to the program folder or absolute;
    // empty for none. Drawn RoomWidth wide, its height by its proportions.
    QString background;

    bool empty() const { return seats.empty(); }
    bool operator==(const SeatPlan &o) const
    {
        return seats == o.seats && background == o.background;
    }
    bool operator!=(const SeatPlan &o) const { return !(*this == o); }
};

// A seat, and the grid seats snap to (a seat is a whole number of steps).
constexpr int SeatWidth = 96;
constexpr int SeatHeight = 56;
constexpr int GridStep = 8;
// From one seat to the next in a row or a column: a seat and a gap of one step.
constexpr int SeatPitchX = SeatWidth + GridStep;
constexpr int SeatPitchY = SeatHeight + GridStep;
// How wide the room's picture is drawn.
constexpr int RoomWidth = 1600;
// Positions beyond this are no room (a file's coordinates are refused beyond it).
constexpr int MaxPlanCoordinate = 20000;

// A point of the plan on the grid and inside the room's quarter: the nearest step, never
// below 0 nor beyond MaxPlanCoordinate.
QPoint snapped(QPointF point);
// Where a seat at top-left corner p stands.
inline QRect seatRect(QPoint p) { return QRect(p, QSize(SeatWidth, SeatHeight)); }
// The rectangle that holds every seat of the plan; null for an empty plan.
QRect seatsBounds(const SeatPlan &plan);

// The seats of addresses (in the order given) laid out in rows of perRow, left to right and
// row under row, from topLeft (snapped).
std::map<int, QPoint> inRows(const std::vector<int> &addresses, QPoint topLeft, int perRow);
// The same seats on a horseshoe: an arc of 210° open to the top about centre,
// the first address at the top of the left arm and the last at the top of the right one. The
// arc is wide enough that no two seats overlap; positions snap to the grid, and the whole
// horseshoe is moved down or right where it would leave the room.
std::map<int, QPoint> inArc(const std::vector<int> &addresses, QPoint centre);

// Something in a plan file that was refused; line 0 is about the file as a whole.
struct SeatRefusal {
    int line = 0;
    QString text;
};

// What a plan file gives: the plan, the seats and values refused by line (the rest of the
// plan is kept), or the reason the file as a whole is damaged (then the plan is empty).
struct SeatPlanReading {
    SeatPlan plan;
    std::vector<SeatRefusal> refused;
    QString damage;  // empty: the file is a plan

    bool damaged() const { return !damage.isEmpty(); }
};

// The largest plan file read: 256 seats take some ten KiB.
constexpr qint64 MaxPlanBytes = 1024 * 1024;

// Reads Seats.json: UTF-8 JSON, an object with "version" (1), "seats" (an array of objects
// with "address", "x" and "y") and an optional "background". A seat whose address is not a
// whole number in 0..255, or is given a second time, whose position is not a pair of numbers
// in 0..MaxPlanCoordinate, or that is no object, is refused by the line it stands on, and the
// rest is kept. Text that is no JSON object, a version other than 1, or "seats" that is no
// array makes the whole file damaged. Messages in the operator's language.
SeatPlanReading readSeatPlan(const QByteArray &bytes, const LanguageState &language);
// The same from a file. A missing file is an empty plan, nothing refused; a file that cannot
// be read (or is no regular file, or larger than MaxPlanBytes) is damaged. Never writes.
SeatPlanReading readSeatPlanFile(const QString &path, const LanguageState &language);

// The plan as Seats.json holds it: version first, one seat a line in address order, UTF-8,
// LF, a final line break. readSeatPlan gives the same plan back.
QByteArray seatPlanJson(const SeatPlan &plan);

// The plan's picture as a path: a relative one is taken from programFolder ("/" at its end
// or not); empty when the plan has none.
QString backgroundPath(const SeatPlan &plan, const QString &programFolder);

}  // namespace tavenra::conference

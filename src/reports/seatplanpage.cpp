/*
 * Lays out one report page: a heading, the room's plan, and a one-line key below it. The sign-in's
 * rows are indexed by unit and the figure's height is worked out from the room's proportions
 * before anything is drawn. The drawing callback then divides the area it receives between plan
 * and key, and answers paintPlan's question about each address from that index.
 */
#include "reports/seatplanpage.h"

#include "reports/pdf.h"
#include "reports/seatpainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <map>

namespace tavenra::reports {

namespace {

// The width of the page's text, A4 less its margins, and the most the plan may take of its
// height with the heading and the key.
constexpr double PageWidthMm = 174;
constexpr double MostHeightMm = 215;
constexpr double KeyMm = 9;

}  // namespace

void seatPlanPage(PdfDocument &doc, const conference::SeatPlan &plan, const QImage &background,
                  const records::SignInSession &session, const QString &heading,
                  const records::Texts &t)
{
    // Holds pointers into session.rows; if two rows name the same unit, the later one wins.
    std::map<int, const records::AttendanceRow *> rows;
    for (const records::AttendanceRow &row : session.rows)
        rows[row.unit] = &row;
    const QRectF room = roomBounds(plan, background);
    // A room twice as wide as high gets 174 × 1/2 = 87 mm; one 1.5 times as high as wide would
    // need 261 and is held to 215. The empty case also avoids dividing by a zero width.
    const double planMm =
        room.isEmpty() ? 60 : qMin(MostHeightMm, PageWidthMm * room.height() / room.width());
    const QString family = PdfDocument::face(10).family();

    doc.newPage();
    doc.heading(heading);
    doc.figure(planMm + KeyMm, [&](QPainter &painter, const QRectF &area) {
        // area is in the painter's units, so the key takes its share by ratio: with an 87 mm plan,
        // 9/96 of the height.
        const double key = area.height() * KeyMm / (planMm + KeyMm);
        const QRectF planArea(area.left(), area.top(), area.width(), area.height() - key);
        paintPlan(
            painter, planArea, plan, background,
            [&](int address) {
                SeatLook look;
                look.address = address;
                const auto it = rows.find(address);
                // A unit without a row keeps an empty name and no signed-in mark.
                look.online = it != rows.end();
                if (look.online) {
                    look.name = it->second->name;
                    look.signedIn = it->second->signedIn.has_value();
                }
                return look;
            },
            family);
        // The key: the mark, then what it says.
        const double size = key * 0.45;
        const double middle = area.bottom() - key / 2;
        paintSignedInMark(painter, QRectF(area.left(), middle - size / 2, size, size));
        QFont f = PdfDocument::face(9);
        painter.setFont(f);
        painter.setPen(Qt::black);
        const QString signedIn = t.text("已签到", "signed in");
        const QString faint =
            t.text("虚线：这次签到没有读到的单元", "dashed: a unit this sign-in did not read");
        const double gap = size * 0.5;
        // Measured for the painter's device, so that the second text starts clear of the first at
        // the page's resolution.
        QFontMetricsF metrics(f, painter.device());
        double x = area.left() + size + gap;
        painter.drawText(QPointF(x, middle + metrics.ascent() / 2.5), signedIn);
        x += metrics.horizontalAdvance(signedIn) + size * 2;
        painter.drawText(QPointF(x, middle + metrics.ascent() / 2.5), faint);
    });
}

}  // namespace tavenra::reports

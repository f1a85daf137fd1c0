#pragma once

#include <QString>
#include <QtGlobal>

class QPainter;
class QRectF;

namespace tavenra::reports {

// The chart of one vote on a printed page: a pie of the three options and the no-vote point,
// and beside it a legend with each one's label and figures. Draws inside r and nowhere else;
// no text of the legend covers another or the pie, however long an option's text is (a label
// wraps, and what two lines cannot hold is cut short: the table above the chart gives it
// whole). A point without votes has no slice and no edge.
void drawVoteChart(QPainter &p, const QRectF &r, const QString &title, const QString (&labels)[4],
                   const qint32 (&counts)[4], const QString (&figures)[4]);

}  // namespace tavenra::reports

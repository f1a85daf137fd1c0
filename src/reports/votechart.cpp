/*
 * Paints one vote as a pie with a legend beside it, inside a given rectangle. The pie takes its
 * size from the rectangle's height, and drawPie fills the slices before laying white edges over
 * them. The legend is measured before it is drawn: the widest figure fixes the label width,
 * labelLines breaks each label to it, and the resulting line count centres the block. Index i ties
 * together a label, a count, a figure and a colour.
 */
#include "reports/votechart.h"

#include "base/votecolours.h"
#include "reports/pdf.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <vector>

namespace tavenra::reports {

namespace {

constexpr int FullCircle = 360 * 16;  // QPainter's angles are sixteenths of a degree
constexpr int TwelveOClock = 90 * 16;
constexpr int MaxLabelLines = 2;

// The lines a label takes in a width: at most MaxLabelLines, the last cut short with an
// ellipsis when the text goes on.
QStringList labelLines(const QString &text, const QFont &font, QPaintDevice *device, double width)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int consumed = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The line in the last permitted place is created only to learn where the remaining text
        // begins. Its own break is ignored, since the elision below needs all that is left to
        // decide whether to cut.
        if (lines.size() == MaxLabelLines - 1) {
            consumed = line.textStart();
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (lines.size() == MaxLabelLines - 1 && consumed < text.size())
        lines << QFontMetricsF(font, device)
                     .elidedText(text.mid(consumed).trimmed(), Qt::ElideRight, width);
    // Even an empty label keeps one line, so its row takes up height and the next row's figures
    // stay clear.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

void drawPie(QPainter &p, const QRectF &pie, const qint32 (&counts)[4], double edge)
{
    qint64 total = 0;
    int slices = 0;
    for (const qint32 c : counts) {
        // A negative count weighs nothing, and the 64-bit total holds four full qint32 values
        // without overflow.
        total += qMax(0, c);
        slices += c > 0 ? 1 : 0;
    }
    p.setPen(Qt::NoPen);
    if (total == 0) {
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), edge));
        p.setBrush(QColor(0xf2, 0xf2, 0xf2));
        p.drawEllipse(pie);
        return;
    }
    // Each slice ends where the running total puts it, so the slices close the circle
    // exactly, however the sixteenths round.
    std::vector<int> edges;
    qint64 before = 0;
    for (int i = 0; i < 4; ++i) {
        const qint64 count = qMax(0, counts[i]);
        if (count == 0)
            continue;
        // Positive angles run counter-clockwise in Qt, so subtracting makes the slices go
        // clockwise from the top. Counts 3, 2, 2, 0 put the running ends at 2469, 4114 and 5760
        // sixteenths: spans of 2469, 1645 and 1646, which add up to the full circle.
        const int from = TwelveOClock - int(std::llround(double(FullCircle) * before / total));
        before += count;
        const int to = TwelveOClock - int(std::llround(double(FullCircle) * before / total));
        p.setBrush(QColor(QRgb(VoteColours[i])));
        if (slices == 1)
            p.drawEllipse(pie);
        else if (to != from)
            p.drawPie(pie, from, to - from);
        // Starts are enough: each slice ends where the next begins, and the last one ends back at
        // twelve o'clock.
        edges.push_back(from);
    }
    // A white edge only where two slices meet: a single slice is the whole disc, no edge.
    if (slices < 2)
        return;
    // Drawn after all the fills, or a later slice would paint over half of an edge.
    p.setPen(QPen(Qt::white, edge, Qt::SolidLine, Qt::FlatCap));
    const QPointF centre = pie.center();
    const double radius = pie.width() / 2;
    for (const int angle : edges) {
        const double radians = angle / 16.0 * M_PI / 180.0;
        p.drawLine(centre,
                   centre + QPointF(std::cos(radians) * radius, -std::sin(radians) * radius));
    }
}

}  // namespace

void drawVoteChart(QPainter &p, const QRectF &r, const QString &title, const QString (&labels)[4],
                   const qint32 (&counts)[4], const QString (&figures)[4])
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Only the height sets the diameter, so r must be clearly wider than tall. At 400 by 100 the
    // pie spans 20 to 112 and the legend starts at 144.
    const double d = r.height() * 0.92;
    const QRectF pie(r.left() + r.width() * 0.05, r.top() + (r.height() - d) / 2, d, d);
    const QFont font = PdfDocument::face(9.5);
    const QFont bold = PdfDocument::face(9.5, true);
    const QFontMetricsF fm(font, p.device());
    drawPie(p, pie, counts, fm.height() * 0.06);

    // The legend: the figures in a column on the right, the labels in the room left of them.
    const double left = pie.right() + r.width() * 0.08;
    const double box = fm.height() * 0.8;
    const double labelLeft = left + box * 1.6;
    double figuresWidth = 0;
    for (const QString &f : figures)
        figuresWidth = qMax(figuresWidth, fm.horizontalAdvance(f));
    const double figuresLeft = r.right() - figuresWidth;
    // The lower bound keeps the wrapping width positive when the figures take nearly all the room.
    const double labelWidth = qMax(box, figuresLeft - fm.height() * 1.2 - labelLeft);

    QStringList lines[4];
    int lineCount = 0;
    for (int i = 0; i < 4; ++i) {
        lines[i] = labelLines(labels[i], font, p.device(), labelWidth);
        lineCount += int(lines[i].size());
    }
    const double line = fm.height() * 1.15;
    const double gap = fm.height() * 0.75;
    // Title, label lines and the three gaps between four rows: with one-line labels, 1.9 + 4.6 +
    // 2.25 = 8.75 font heights. A block taller than r starts at its top edge.
    const double height = fm.height() * 1.9 + lineCount * line + 3 * gap;
    double y = qMax(r.top(), r.center().y() - height / 2) + fm.ascent();

    p.setFont(bold);
    p.setPen(QColor(0x1a, 0x1a, 0x1a));
    p.drawText(QPointF(left, y), title);
    y += fm.height() * 1.9;
    p.setFont(font);
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QRgb(VoteColours[i])));
        p.drawRect(QRectF(left, y - box, box, box));
        p.setPen(QColor(0x1a, 0x1a, 0x1a));
        p.drawText(QPointF(r.right() - fm.horizontalAdvance(figures[i]), y), figures[i]);
        for (const QString &text : lines[i]) {
            p.drawText(QPointF(labelLeft, y), text);
            y += line;
        }
        y += gap;
    }
    p.restore();
}

}  // namespace tavenra::reports

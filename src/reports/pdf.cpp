/*
 * Lays a report out from top to bottom by moving y_ down the page, and draws it when there is a
 * device to draw to. Both passes run the same arithmetic with metrics taken from writer_; only
 * painter_, absent when laying out, decides whether ink is put down, so page breaks fall alike and
 * the first pass's pages() can serve as the second's totalPages. Table text and row rules are
 * gathered per page and drawn by flushPage(), while other content is drawn at once. finish() has
 * to come last, since it draws what the last page gathered.
 */
#include "reports/pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tavenra::reports {

namespace {

constexpr int Resolution = 300;  // dots per inch of the page's coordinates
// The sides and the bottom keep 18 mm free and the top 16 mm. The footer is printed inside the
// bottom margin, so the body's height takes no account of it.
constexpr double MarginMm = 18;
constexpr double TopMarginMm = 16;
constexpr double FooterMm = 10;
constexpr double CellPadMm = 0.9;

const QColor ink(0x1a, 0x1a, 0x1a);
const QColor rule(0xc8, 0xcd, 0xd4);
const QColor headerFill(0xe6, 0xec, 0xf3);
const QColor accent(0x1f, 0x4e, 0x79);

// The laying-out pass needs the page's metrics but writes nowhere.
QBuffer &nowhere()
{
    static QBuffer buffer;
    return buffer;
}

}  // namespace

QFont PdfDocument::face(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("AR PL UKai CN")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Kerning and hinting mean nothing on paper and cost time with tens of thousands of rows.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

PdfDocument::PdfDocument(QIODevice *device, const QString &footer, int totalPages, bool english,
                         const QString &documentTitle)
    : footer_(footer), totalPages_(totalPages), english_(english)
{
    writer_ = std::make_unique<QPdfWriter>(device ? device : &nowhere());
    writer_->setResolution(Resolution);
    // With no margins of the writer's own, coordinates count from the paper's corner, and left_,
    // top_ and bottom_ below are what keeps text off the edges. This is set before the painter is
    // made, because beginning to paint opens the first page.
    writer_->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer_->setTitle(documentTitle);
    writer_->setCreator(QStringLiteral("Tavenra"));

    titleFont_ = face(17, true);
    headingFont_ = face(12, true);
    bodyFont_ = face(9.5);
    boldFont_ = face(9.5, true);
    tableFont_ = face(8);
    tableBoldFont_ = face(8, true);
    footerFont_ = face(7.5);

    // The table's cells are drawn as glyphs of this face, at the page's resolution.
    tableFace_ = QRawFont::fromFont(tableFont_);
    // A raw font is sized in pixels, so points are converted by hand: 8 pt at 300 dots per inch is
    // 8 * 300 / 72, about 33.3 dots. It has to agree with tableFont_, whose metrics decide how
    // cells wrap.
    tableFace_.setPixelSize(tableFont_.pointSizeF() * Resolution / 72.0);

    const QRectF paper = writer_->pageLayout().fullRectPixels(Resolution);
    pageHeight_ = paper.height();
    left_ = mm(MarginMm);
    top_ = mm(TopMarginMm);
    width_ = paper.width() - 2 * mm(MarginMm);
    bottom_ = paper.height() - mm(MarginMm);
    y_ = top_;
    if (device) {
        painter_ = std::make_unique<QPainter>(writer_.get());
        painter_->setPen(ink);
    }
}

// A build that stopped before finish() still has an active painter. Ending it here closes the
// document while the writer is alive, but adds neither the gathered rows nor a footer. After
// finish() there is nothing left to end.
PdfDocument::~PdfDocument()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

// Converts to dots of the page: 18 mm is 18 * 300 / 25.4, about 213 dots.
double PdfDocument::mm(double millimetres) const { return millimetres * Resolution / 25.4; }

double PdfDocument::remaining() const { return bottom_ - y_; }

void PdfDocument::footer()
{
    if (!painter_)
        return;
    painter_->save();
    painter_->setFont(footerFont_);
    painter_->setPen(QColor(0x60, 0x60, 0x60));
    // The baseline lies 6 mm below the body's bottom edge, thus 12 mm above the paper's edge, and
    // the line over it 1.5 mm below the body.
    const double y = pageHeight_ - mm(MarginMm) + mm(FooterMm) * 0.6;
    painter_->drawLine(QPointF(left_, y - mm(4.5)), QPointF(left_ + width_, y - mm(4.5)));
    // A second line (the records' chain and the key) goes under the first, smaller.
    const QStringList lines = footer_.split(QLatin1Char('\n'));
    painter_->drawText(QPointF(left_, y), lines.value(0));
    if (lines.size() > 1) {
        QFont small = footerFont_;
        small.setPointSizeF(footerFont_.pointSizeF() * 0.85);
        painter_->setFont(small);
        painter_->drawText(QPointF(left_, y + mm(3.4)), lines.mid(1).join(QLatin1Char(' ')));
        painter_->setFont(footerFont_);
    }
    const QString count = english_ ? QStringLiteral("Page %1 of %2").arg(page_).arg(totalPages_)
                                   : QStringLiteral("第 %1 / %2 页").arg(page_).arg(totalPages_);
    // Measured on the writer, so that the width is in the page's dots and the count ends flush
    // with the right margin.
    const double w = QFontMetricsF(footerFont_, writer_.get()).horizontalAdvance(count);
    painter_->drawText(QPointF(left_ + width_ - w, y), count);
    painter_->restore();
}

// Looks a text's glyphs up once and keeps them for later cells with the same text. The reference
// points into glyphs_, so it is good only until the next call, which may insert or clear;
// cellText() is done with it by then.
const PdfDocument::Glyphs &PdfDocument::glyphsOf(const QString &text)
{
    auto found = glyphs_.constFind(text);
    if (found != glyphs_.constEnd())
        return *found;
    // Times and numbers rarely repeat; names, identities and kinds of event do.
    if (glyphs_.size() > 20000)
        glyphs_.clear();
    Glyphs g;
    g.indexes = tableFace_.glyphIndexesForString(text);
    g.advances = tableFace_.advancesForGlyphIndexes(g.indexes);
    for (qsizetype i = 0; i < g.indexes.size(); ++i) {
        // Index 0 is the font's glyph for a missing character, so one such index marks the whole
        // text for the painter's fallback.
        g.complete = g.complete && g.indexes[i] != 0;
        g.width += g.advances[i].x();
    }
    return *glyphs_.insert(text, g);
}

// Adds a line of a cell to the page's gathered glyphs instead of drawing it. Positions are
// absolute on the page, which lets cells from different columns and rows share one run.
void PdfDocument::cellText(const QString &text, double x, double baseline, bool right)
{
    if (!painter_ || text.isEmpty())
        return;
    const Glyphs &g = glyphsOf(text);
    if (!g.complete || !tableFace_.isValid()) {
        // A character the face lacks: the painter finds a face that has it.
        const double w =
            right ? QFontMetricsF(tableFont_, writer_.get()).horizontalAdvance(text) : 0;
        painter_->setFont(tableFont_);
        painter_->setPen(ink);
        painter_->drawText(QPointF(right ? x - w : x, baseline), text);
        return;
    }
    // For right alignment x is the right edge: with x 500 and advances 20 and 15, the glyphs start
    // at 465 and 485.
    double at = right ? x - g.width : x;
    for (qsizetype i = 0; i < g.indexes.size(); ++i) {
        pageGlyphs_.append(g.indexes[i]);
        pagePositions_.append(QPointF(at, baseline));
        at += g.advances[i].x();
    }
}

// Draws and empties both collections, so a second call on the same page adds nothing. The saved
// painter state keeps the rule's thin grey pen from reaching the text drawn next.
void PdfDocument::flushPage()
{
    if (!painter_)
        return;
    if (!pageRules_.empty()) {
        painter_->save();
        painter_->setPen(QPen(rule, mm(0.15)));
        painter_->drawLines(pageRules_.data(), int(pageRules_.size()));
        painter_->restore();
        pageRules_.clear();
    }
    if (!pageGlyphs_.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(tableFace_);
        run.setGlyphIndexes(pageGlyphs_);
        run.setPositions(pagePositions_);
        painter_->save();
        painter_->setPen(ink);
        painter_->drawGlyphRun(QPointF(0, 0), run);
        painter_->restore();
        pageGlyphs_.clear();
        pagePositions_.clear();
    }
}

void PdfDocument::newPage()
{
    // The gathered rows and the footer belong to the page being left, so both go down before the
    // writer moves on, and the footer before page_ is raised, since it prints that number.
    flushPage();
    footer();
    if (painter_)
        writer_->newPage();
    ++page_;
    y_ = top_;
}

// Starts a new page when height does not fit. At the top of a page it does nothing even if height
// exceeds the whole page, because another page would offer no more room and a blank one would be
// left behind.
void PdfDocument::needs(double height)
{
    if (height > remaining() && y_ > top_)
        newPage();
}

// Ending the painter makes the writer complete the document on the device, so nothing can be drawn
// afterwards. In the laying-out pass this changes nothing, and pages() already counts the last
// page, as page_ starts at 1.
void PdfDocument::finish()
{
    flushPage();
    footer();
    if (painter_)
        painter_->end();
}

QStringList PdfDocument::wrap(const QString &text, const QFont &font, double width) const
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, writer_.get());
        // A word wider than the room (a long number, a name without blanks) breaks rather
        // than running into the next column.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width decides how much text the line takes, so start and length are read after
            // it is set. Trimming drops the blank at which a line broke, which would otherwise
            // shift right-aligned text.
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines;
}

void PdfDocument::title(const QString &text)
{
    const QFontMetricsF fm(titleFont_, writer_.get());
    needs(fm.height() * 2);
    if (painter_) {
        painter_->setFont(titleFont_);
        painter_->setPen(accent);
        painter_->drawText(QPointF(left_, y_ + fm.ascent()), text);
        painter_->setPen(ink);
    }
    y_ += fm.height() + mm(1.5);
    if (painter_) {
        painter_->save();
        painter_->setPen(QPen(accent, mm(0.4)));
        painter_->drawLine(QPointF(left_, y_), QPointF(left_ + width_, y_));
        painter_->restore();
    }
    y_ += mm(4);
}

void PdfDocument::heading(const QString &text)
{
    const QFontMetricsF fm(headingFont_, writer_.get());
    // A heading never stands alone at the foot of a page.
    needs(fm.height() * 4);
    y_ += mm(2);
    if (painter_) {
        painter_->setFont(headingFont_);
        painter_->setPen(accent);
        painter_->drawText(QPointF(left_, y_ + fm.ascent()), text);
        painter_->setPen(ink);
    }
    y_ += fm.height() + mm(2);
}

void PdfDocument::paragraph(const QString &text, bool bold)
{
    const QFont &font = bold ? boldFont_ : bodyFont_;
    const QFontMetricsF fm(font, writer_.get());
    // Room is asked for line by line, so a long paragraph may run on over a page break.
    for (const QString &line : wrap(text, font, width_)) {
        needs(fm.height());
        if (painter_) {
            painter_->setFont(font);
            painter_->drawText(QPointF(left_, y_ + fm.ascent()), line);
        }
        y_ += fm.height();
    }
    y_ += mm(1);
}

void PdfDocument::fields(const std::vector<std::pair<QString, QString>> &pairs)
{
    const QFontMetricsF bold(boldFont_, writer_.get());
    const QFontMetricsF fm(bodyFont_, writer_.get());
    double labelWidth = 0;
    for (const auto &pair : pairs)
        labelWidth = std::max(labelWidth, bold.horizontalAdvance(pair.first));
    // The widest label plus a gap of 4 mm sets where all values begin, and values wrap in the
    // width that remains.
    labelWidth += mm(4);
    for (const auto &pair : pairs) {
        const QStringList lines = wrap(pair.second, bodyFont_, width_ - labelWidth);
        needs(fm.height() * std::max<qsizetype>(1, lines.size()));
        if (painter_) {
            painter_->setFont(boldFont_);
            painter_->drawText(QPointF(left_, y_ + bold.ascent()), pair.first);
            painter_->setFont(bodyFont_);
        }
        for (const QString &line : lines) {
            if (painter_)
                painter_->drawText(QPointF(left_ + labelWidth, y_ + fm.ascent()), line);
            y_ += fm.height() * 1.15;
        }
        if (lines.isEmpty())
            y_ += fm.height() * 1.15;
    }
    y_ += mm(1.5);
}

void PdfDocument::space(double millimetres) { y_ += mm(millimetres); }

// Sizes the columns by weight, then sets row after row, repeating the header on each new page.
// Progress is told every 256 rows and once at the end: 600 rows give 256, 512 and 600, and an
// empty table gives 0. A false answer returns at once, with the current page's rows still gathered
// and undrawn.
bool PdfDocument::table(const std::vector<Column> &columns, const std::vector<QStringList> &rows,
                        const RowProgress &progress)
{
    const QFontMetricsF fm(tableFont_, writer_.get());
    const QFontMetricsF boldFm(tableBoldFont_, writer_.get());
    const double pad = mm(CellPadMm);
    const double lineHeight = fm.height();
    // A cell whose characters fit with their own widths (Latin ones, kerning being off) or
    // the widest a character of this face gets (any other) needs no measuring.
    double latin[0x100];
    for (int c = 0; c < 0x100; ++c)
        latin[c] = fm.horizontalAdvance(QChar(c));
    const double widest = fm.horizontalAdvance(QChar(0x56FD)) * 1.05;
    // Adds up generous widths and compares them with slightly less than the room, so an error
    // leads to a real measurement. A character stored as two UTF-16 units counts twice, which errs
    // the same way.
    const auto surelyFits = [&](const QString &text, double room) {
        double most = 0;
        for (const QChar c : text)
            most += c.unicode() < 0x100 ? latin[c.unicode()] : widest;
        return most <= room * 0.98;
    };

    double total = 0;
    for (const Column &c : columns)
        total += c.weight;
    std::vector<double> x, w;
    double at = left_;
    for (const Column &c : columns) {
        // Weights are relative: 1, 1 and 2 give a quarter, a quarter and half of the width,
        // whatever their sum.
        const double width = width_ * c.weight / total;
        x.push_back(at);
        w.push_back(width);
        at += width;
    }

    const auto cellLines = [&](const QString &text, size_t column, const QFont &font,
                               const QFontMetricsF &metrics) -> QStringList {
        const double room = w[column] - 2 * pad;
        // Goes from cheap to costly: the estimate, then a real measurement, and a text layout only
        // for text that has to wrap.
        if (surelyFits(text, room) || metrics.horizontalAdvance(text) <= room)
            return {text};
        return wrap(text, font, room);
    };

    const auto drawHeader = [&] {
        std::vector<QStringList> cells;
        qsizetype lines = 1;
        for (size_t i = 0; i < columns.size(); ++i) {
            cells.push_back(cellLines(columns[i].title, i, tableBoldFont_, boldFm));
            lines = std::max(lines, cells.back().size());
        }
        const double height = lines * lineHeight + 2 * pad;
        if (painter_) {
            painter_->fillRect(QRectF(left_, y_, width_, height), headerFill);
            painter_->setFont(tableBoldFont_);
            for (size_t i = 0; i < columns.size(); ++i) {
                double ly = y_ + pad + boldFm.ascent();
                for (const QString &line : cells[i]) {
                    double lx = x[i] + pad;
                    if (columns[i].alignRight)
                        lx = x[i] + w[i] - pad - boldFm.horizontalAdvance(line);
                    painter_->drawText(QPointF(lx, ly), line);
                    ly += lineHeight;
                }
            }
            painter_->setFont(tableFont_);
        }
        y_ += height;
    };

    // Room for a header of one line and a first row of up to three lines, each with its padding,
    // so that such a header is not left alone at the foot of a page.
    needs(lineHeight * 4 + 4 * pad);
    drawHeader();
    std::vector<QStringList> cells(columns.size());
    qint64 done = 0;
    for (const QStringList &row : rows) {
        qsizetype lines = 1;
        for (size_t i = 0; i < columns.size(); ++i) {
            // A row with fewer texts than there are columns gets empty cells, and texts beyond the
            // columns are ignored.
            cells[i] = cellLines(row.value(qsizetype(i)), i, tableFont_, fm);
            lines = std::max(lines, cells[i].size());
        }
        const double height = lines * lineHeight + 2 * pad;
        // The row's tallest cell sets its height, and the check comes before any cell is placed,
        // so a row is not split between pages. needs() would not do here, as the header must
        // follow the page break.
        if (height > remaining()) {
            newPage();
            drawHeader();
        }
        if (painter_) {
            for (size_t i = 0; i < columns.size(); ++i) {
                double ly = y_ + pad + fm.ascent();
                for (const QString &line : cells[i]) {
                    cellText(line, columns[i].alignRight ? x[i] + w[i] - pad : x[i] + pad, ly,
                             columns[i].alignRight);
                    ly += lineHeight;
                }
            }
            pageRules_.emplace_back(left_, y_ + height, left_ + width_, y_ + height);
        }
        y_ += height;
        ++done;
        if (progress && done % 256 == 0 && !progress(done))
            return false;
    }
    y_ += mm(3);
    return !progress || progress(done);
}

// The callback runs only when drawing, so it cannot be relied on for anything the laying-out pass
// needs. It gets the rectangle in page dots, and its changes to the painter's state are undone.
// The figure is drawn at once, before table text gathered earlier on the page.
void PdfDocument::figure(double heightMm,
                         const std::function<void(QPainter &, const QRectF &)> &draw)
{
    const double height = mm(heightMm);
    needs(height);
    if (painter_) {
        painter_->save();
        draw(*painter_, QRectF(left_, y_, width_, height));
        painter_->restore();
    }
    y_ += height + mm(2);
}

}  // namespace tavenra::reports

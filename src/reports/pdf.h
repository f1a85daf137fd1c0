#pragma once

#include <QFont>
#include <QHash>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPdfWriter;
class QRectF;

namespace tavenra::reports {

// A printed report on A4 pages, drawn by Qt's own PDF writer with a Chinese face embedded:
// titles, lines of text, tables whose header repeats on every page, and figures. A footer
// on every page names the report and counts the pages ("第 2 / 5 页", "Page 2 of 5"); what the
// footer text holds after a line break is printed under it, smaller.
//
// The same build runs twice: once to lay the pages out (nothing drawn, so the number of pages
// is known), once to draw them.
class PdfDocument {
public:
    struct Column {
        QString title;
        double weight = 1;  // share of the page's width
        bool alignRight = false;
    };
    // Told after each stretch of table rows; false stops the build.
    using RowProgress = std::function<bool(qint64 rowsDone)>;

    // device null: the laying-out pass.
    PdfDocument(QIODevice *device, const QString &footer, int totalPages, bool english,
                const QString &documentTitle);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    bool drawing() const { return painter_ != nullptr; }
    int pages() const { return page_; }

    void title(const QString &text);
    void heading(const QString &text);
    // A line of text, wrapped to the page's width.
    void paragraph(const QString &text, bool bold = false);
    // "label  value" lines, the labels in one column.
    void fields(const std::vector<std::pair<QString, QString>> &pairs);
    void space(double mm);
    void newPage();
    // Rows of text under the columns' titles; a cell too wide for its column wraps. False
    // when progress stopped it.
    bool table(const std::vector<Column> &columns, const std::vector<QStringList> &rows,
               const RowProgress &progress = {});
    // A figure of the page's width and this height, drawn by draw into the rectangle given.
    void figure(double heightMm, const std::function<void(QPainter &, const QRectF &)> &draw);
    // Ends the last page. The device holds the whole document afterwards.
    void finish();

    // The faces in preference order: WenQuanYi Micro Hei (installed with the console), then
    // any other CJK face the system has.
    static QFont face(double pointSize, bool bold = false);

private:
    // The glyphs of a cell's text in the table face, and how wide it is.
    struct Glyphs {
        QList<quint32> indexes;
        QList<QPointF> advances;
        double width = 0;
        bool complete = true;  // false: a character the face lacks (drawn with a fallback)
    };
    const Glyphs &glyphsOf(const QString &text);
    // A cell's line of text at (x, baseline), right-aligned to x when right is true.
    void cellText(const QString &text, double x, double baseline, bool right);
    // Draws what the page's table rows gathered: the cost of the PDF writer is per piece of
    // text and per stroke, so a page's cells are one piece and its rules one stroke.
    void flushPage();

    double mm(double millimetres) const;
    double remaining() const;
    void needs(double height);
    void footer();
    // The lines a text takes in a width.
    QStringList wrap(const QString &text, const QFont &font, double width) const;

    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    QString footer_;
    int totalPages_;
    bool english_;
    int page_ = 1;
    double y_ = 0;
    double left_ = 0, top_ = 0, width_ = 0, bottom_ = 0, pageHeight_ = 0;
    QFont titleFont_, headingFont_, bodyFont_, boldFont_, tableFont_, tableBoldFont_, footerFont_;
    QRawFont tableFace_;
    QHash<QString, Glyphs> glyphs_;
    QList<quint32> pageGlyphs_;
    QList<QPointF> pagePositions_;
    std::vector<QLineF> pageRules_;
};

}  // namespace tavenra::reports

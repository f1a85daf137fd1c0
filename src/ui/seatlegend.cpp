/*
 * Draws the legend as one row of mark and text pairs. entries supplies the pairs for both
 * sizeHint, which adds up their widths, and paintEvent, which walks the same widths from left to
 * right. The two must use the same factors of pixels_, or the last text is cut off or space is
 * left over.
 */
#include "ui/seatlegend.h"

#include "base/miccolours.h"
#include "reports/seatpainter.h"

#include <QPainter>

namespace tavenra::ui {

namespace {

enum class Mark { Open, Warning, Over, SignedIn, Answered, Key };

struct Entry {
    Mark mark;
    const char *chinese;
    const char *english;
};

// The two time-limit entries appear only where speaking time is shown; the order here is the order
// on screen.
std::vector<Entry> entries(bool speakingTime)
{
    std::vector<Entry> e{{Mark::Open, "话筒开启", "Microphone on"}};
    if (speakingTime) {
        e.push_back({Mark::Warning, "接近时限", "Near the limit"});
        e.push_back({Mark::Over, "已到时限", "At the limit"});
    }
    e.push_back({Mark::SignedIn, "已签到", "Signed in"});
    e.push_back({Mark::Answered, "已表决", "Has voted"});
    e.push_back({Mark::Key, "所按的键（仅记名表决）", "Key pressed (named ballot only)"});
    return e;
}

}  // namespace

SeatLegend::SeatLegend(const LanguageState &language, bool speakingTime, QWidget *parent)
    : QWidget(parent), language_(language), speakingTime_(speakingTime)
{
    setObjectName(QStringLiteral("SeatLegend"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SeatLegend::setTextSize(int pixels)
{
    // At least 8 pixels, so a zero or negative size cannot reach the font. updateGeometry is
    // needed because the fixed size policy takes the size from sizeHint.
    pixels_ = qMax(8, pixels);
    updateGeometry();
    update();
}

QSize SeatLegend::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(pixels_);
    const QFontMetrics metrics(f);
    const double mark = pixels_ * 1.15;
    double width = 4;
    for (const Entry &e : entries(speakingTime_)) {
        const bool swatch = e.mark == Mark::Open || e.mark == Mark::Warning || e.mark == Mark::Over;
        // At 13 pixels a mark is 14.95 wide and a swatch 22.425; with gaps of 5.2 and 18.2, a
        // swatch entry takes 45.825 plus its text.
        width += (swatch ? mark * 1.5 : mark) + pixels_ * 0.4 +
                 metrics.horizontalAdvance(language_.text(e.chinese, e.english)) + pixels_ * 1.4;
    }
    return QSize(int(width), pixels_ * 2);
}

void SeatLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(pixels_);
    painter.setFont(f);
    const double mark = pixels_ * 1.15;
    const double middle = height() / 2.0;
    double x = 2;
    namespace c = miccolours;
    for (const Entry &e : entries(speakingTime_)) {
        const QRectF box(x, middle - mark / 2, mark, mark);
        // Moves x on by its own width, one and a half marks; the cases that draw into box must add
        // theirs themselves.
        const auto swatch = [&](quint32 fill, quint32 border) {
            painter.setPen(QPen(QColor(border), 1.5));
            painter.setBrush(QColor(fill));
            painter.drawRoundedRect(QRectF(x, middle - mark / 2, mark * 1.5, mark), 3, 3);
            x += mark * 1.5;
        };
        switch (e.mark) {
        case Mark::Open:
            swatch(c::Open, c::OpenBorder);
            break;
        case Mark::Warning:
            swatch(c::Warning, c::WarningBorder);
            break;
        case Mark::Over:
            swatch(c::Over, c::OverBorder);
            break;
        case Mark::SignedIn:
            reports::paintSignedInMark(painter, box);
            x += mark;
            break;
        case Mark::Answered:
            reports::paintVoteMark(painter, box, -1, f.family());
            x += mark;
            break;
        case Mark::Key:
            reports::paintVoteMark(painter, box, 1, f.family());
            x += mark;
            break;
        }
        x += pixels_ * 0.4;
        const QString text = language_.text(e.chinese, e.english);
        const double w = painter.fontMetrics().horizontalAdvance(text);
        // Set anew for each text, since a swatch leaves its border colour in the pen.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(x, 0, w + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w + pixels_ * 1.4;
    }
}

}  // namespace tavenra::ui

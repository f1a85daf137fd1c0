/*
 * Paints a push button in the normal way while its caption fits on one line, and otherwise draws
 * the empty frame first and the wrapped caption over it in a smaller font.
 */
#include "ui/captionbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tavenra::ui {

void CaptionButton::paintEvent(QPaintEvent *event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = rect().adjusted(4, 2, -4, -2);
    if (fontMetrics().horizontalAdvance(option.text) <= room.width()) {
        QPushButton::paintEvent(event);
        return;
    }
    const QString caption = option.text;
    option.text.clear();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
    // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() is -1.
    // If nothing fits, the text is drawn at 8 pixels.
    QFont small = font();
    // Two lines must fit the height; step the size down until they do.
    for (int px = QFontInfo(small).pixelSize(); px >= 8; --px) {
        small.setPixelSize(px);
        const QFontMetrics m(small);
        const QRect need = m.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, caption);
        if (need.height() <= room.height() && need.width() <= room.width())
            break;
    }
    painter.setFont(small);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, caption);
}

}  // namespace tavenra::ui

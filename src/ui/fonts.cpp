/*
 * Builds the Kai font from an ordered list of families; Qt uses the first one installed, so the
 * Kai faces stand before the two plain CJK fallbacks.
 */
#include "ui/fonts.h"

#include <QStringList>

namespace tavenra::ui {

QFont kaiFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi_GB2312"),
                      QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                      QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace tavenra::ui

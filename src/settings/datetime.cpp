#include "settings/datetime.h"

#include <QLocale>

namespace tavenra::settings {

QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString timeText(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString dateTimeText(const QDateTime &when)
{
    const QTime t = when.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dateText(when.date());
    return dateText(when.date()) + QLatin1Char(' ') + timeText(t);
}

void useFixedFormats()
{
    // Texts are formatted with explicit patterns, never through the locale; a C locale for
    // numbers keeps the decimal point what the protocol texts expect.
    QLocale::setDefault(QLocale::c());
}

}  // namespace tavenra::settings

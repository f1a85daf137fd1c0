#pragma once

#include <QDateTime>
#include <QString>

namespace tavenra::settings {

// The console's one date and time format, whatever the system's regional settings say:
// "yyyy-MM-dd hh:nn:ss" with a 24-hour clock. At exactly midnight the time is left out,
// as the console always has shown it.
QString dateTimeText(const QDateTime &when);
QString dateText(const QDate &date);
QString timeText(const QTime &time);

// Fixes the formats for this run. On Linux there is no per-user regional date setting to
// change, so the system is left alone; the formats above are used everywhere regardless.
void useFixedFormats();

}  // namespace tavenra::settings

/*
 * Collects the benchmarks' figures in one list for the whole process and measures what goes into
 * them. Each report is appended and logged at once, and the table is built from the list on
 * demand, so it holds only what was reported before the call.
 */
#include "goals.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <unistd.h>

namespace tavenra::bench {

namespace {

std::vector<Figure> &all()
{
    static std::vector<Figure> list;
    return list;
}

QString number(double v)
{
    // Below 100 three significant digits are kept, so 0.01234 gives 0.0123.
    return v >= 100 ? QString::number(v, 'f', 0) : QString::number(v, 'g', 3);
}

}  // namespace

void report(const QString &name, double value, const QString &unit, double goal, bool atMost,
            const QString &note)
{
    all().push_back(Figure{name, value, unit, goal, atMost, note});
    qInfo("BENCH %s: %s %s", qPrintable(name), qPrintable(number(value)), qPrintable(unit));
}

const std::vector<Figure> &figures() { return all(); }

QString table()
{
    QStringList lines;
    lines << QStringLiteral("| measure | figure | goal | |");
    lines << QStringLiteral("|---|---|---|---|");
    for (const Figure &f : all()) {
        QString goal = QStringLiteral("—");
        QString verdict;
        if (f.goal > 0) {
            goal = (f.atMost ? QStringLiteral("≤ ") : QStringLiteral("≥ ")) + number(f.goal) +
                   QLatin1Char(' ') + f.unit;
            // The unrounded value is compared: 2.004 against at most 2 prints as 2 yet misses.
            const bool met = f.atMost ? f.value <= f.goal : f.value >= f.goal;
            verdict = met ? QStringLiteral("ok") : QStringLiteral("MISSES");
        }
        // One arg call fills all the places at once, so a percent sign in a name or unit is not
        // taken for a place.
        lines << QStringLiteral("| %1 | %2 %3%4 | %5 | %6 |")
                     .arg(f.name, number(f.value), f.unit,
                          f.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(f.note), goal,
                          verdict);
    }
    return lines.join(QLatin1Char('\n'));
}

qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> f = statm.readAll().split(' ');
    // The second field counts resident pages: with 4096-byte pages, 1000 of them give 4000 KiB.
    return f.size() > 1 ? f[1].toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 rounds to the nearest index: 200 values at 0.99 give 197.51, so index 197.
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace tavenra::bench

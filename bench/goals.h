#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace tavenra::bench {

// One measured figure beside its goal. The table is printed at the end of the run, and a
// figure that misses its goal is marked; the run's verdict does not depend on it.
struct Figure {
    QString name;
    double value = 0;
    QString unit;
    double goal = 0;     // 0: no goal, the figure is reported only
    bool atMost = true;  // the goal is an upper bound (false: a lower bound)
    QString note;
};

void report(const QString &name, double value, const QString &unit, double goal = 0,
            bool atMost = true, const QString &note = QString());
const std::vector<Figure> &figures();
// The table as text: name, figure, goal, and "ok" or "MISSES".
QString table();

// This process's resident memory in KiB; -1 when it cannot be read.
qint64 residentKiB();
// The value at share p (0 to 1) of the values sorted, the nearest one; 0 without values.
double percentile(std::vector<double> values, double p);
// The middle value, or the upper of the two middle ones; 0 without values.
double median(std::vector<double> values);

}  // namespace tavenra::bench

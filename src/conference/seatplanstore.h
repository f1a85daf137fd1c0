#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "conference/seatplan.h"

#include <QObject>
#include <QString>

namespace tavenra::conference {

// The seat plan in force and its file, Seats.json beside Sys.ini. Owns both: the plan
// changes only through change(), which writes the file first.
class SeatPlanStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char *FileName = "Seats.json";
    static QString fileIn(const QString &appDir) { return appDir + QLatin1String(FileName); }

    SeatPlanStore(const LanguageState &language, const QString &appDir, Notifier &notifier,
                  TimeSource &time, QObject *parent = nullptr);

    QString file() const { return fileIn(appDir_); }
    const QString &programFolder() const { return appDir_; }

    // The start-up: the plan from the file. A missing file is an empty plan. A damaged or
    // unreadable one is moved aside under a dated name (Seats-2026-03-05-090000.json) and the
    // plan is empty; seats refused by line leave the rest of the plan. Either is told to the
    // operator once, in one message, as a notice (the start-up goes on). Emits changed.
    void load();

    const SeatPlan &plan() const { return plan_; }
    // Writes the plan (atomically; a new file private to its owner), then puts it in force and
    // emits changed. Throws tavenra::Error naming the file when it cannot be written: the file
    // and the plan in force then stay as they were.
    void change(const SeatPlan &plan);

signals:
    void changed(const tavenra::conference::SeatPlan &plan);

private:
    const LanguageState &language_;
    QString appDir_;
    Notifier &notifier_;
    TimeSource &time_;
    SeatPlan plan_;
};

}  // namespace tavenra::conference

/*
 * Keeps the seat plan in memory in step with its file. load() turns whatever the reader returns
 * into a plan and at most one notice to the operator. change() goes the other way, from a new plan
 * to the file and only then to memory. Both end by emitting changed with the plan now held, so a
 * view that listens to the signal needs no other source.
 */
#include "conference/seatplanstore.h"

#include "base/asidefile.h"
#include "base/atomicfile.h"
#include "base/error.h"

#include <QDir>
#include <QStringList>

namespace tavenra::conference {

// Reads nothing: the plan stays empty until load(). The language, notifier and time source are
// held by reference and must outlive the store. The file name is appended to appDir without a
// separator, so appDir has to end in "/".
SeatPlanStore::SeatPlanStore(const LanguageState &language, const QString &appDir,
                             Notifier &notifier, TimeSource &time, QObject *parent)
    : QObject(parent), language_(language), appDir_(appDir), notifier_(notifier), time_(time)
{
}

void SeatPlanStore::load()
{
    const QString path = file();
    const QString shown = QDir::toNativeSeparators(path);
    // Not const, because its plan is moved out at the end.
    SeatPlanReading reading = readSeatPlanFile(path, language_);
    if (reading.damaged()) {
        // Kept, never overwritten: the operator may still want what it held.
        const QString aside = moveAside(path, time_.currentDateTime());
        // An empty name means the move failed, so the damaged file still stands at its own path
        // and the next successful change() replaces it. The message has to warn of that.
        if (aside.isEmpty())
            notifier_.noticeError(language_
                                      .text("座位图文件 %1 已损坏或无法读取（%2），也无法改名保留。"
                                            "现在显示空的座位图；编辑后保存会替换该文件。",
                                            "The seat plan file %1 is damaged or cannot be read "
                                            "(%2), and it could not be moved aside. An empty "
                                            "plan is shown; saving an edited plan replaces the "
                                            "file.")
                                      .arg(shown, reading.damage));
        else
            notifier_.noticeError(language_
                                      .text("座位图文件 %1 已损坏或无法读取（%2）。原文件已改名为 "
                                            "%3 保留，现在显示空的座位图。",
                                            "The seat plan file %1 is damaged or cannot be read "
                                            "(%2). It was moved aside as %3, and an empty plan "
                                            "is shown.")
                                      .arg(shown, reading.damage, QDir::toNativeSeparators(aside)));
    } else if (!reading.refused.empty()) {
        // The refusals are gathered into one text, so a file with five bad seats gives one notice
        // with five lines below its heading.
        QStringList lines;
        for (const SeatRefusal &r : reading.refused)
            lines << language_.text("第 %1 行：%2", "line %1: %2").arg(r.line).arg(r.text);
        notifier_.notice(language_
                             .text("座位图文件 %1 中有些内容未采用，其余的座位照常显示：\n%2",
                                   "Some of the seat plan file %1 was left out; the other seats "
                                   "are shown as they are:\n%2")
                             .arg(shown, lines.join(QLatin1Char('\n'))));
    }
    // Reached on every path: a damaged reading carries an empty plan, a partly refused one the
    // seats that were kept.
    plan_ = std::move(reading.plan);
    emit changed(plan_);
}

// The file is written before plan_ is touched. A failed write leaves by the throw, so memory never
// holds a plan that was not saved and no signal is sent.
void SeatPlanStore::change(const SeatPlan &plan)
{
    QString reason;
    if (!writeFileAtomically(file(), seatPlanJson(plan), &reason))
        throw Error(language_.text("无法保存座位图 %1（%2）", "Cannot save the seat plan %1 (%2)")
                        .arg(QDir::toNativeSeparators(file()), reason));
    plan_ = plan;
    emit changed(plan_);
}

}  // namespace tavenra::conference

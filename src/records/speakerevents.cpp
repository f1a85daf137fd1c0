// The events of the speakers list, kept as the other events are: rows of the meeting's chain.
#include "records/recorder.h"

namespace tavenra::records {

void Recorder::requestAdded(quint8 unit, int kind, int place, const QString &organization)
{
    if (running_)
        event(Kind::RequestAdded, {unit, who(unit), {}, kind, place, organization, {}});
}

void Recorder::requestMoved(quint8 unit, int kind, int place)
{
    if (running_)
        event(Kind::RequestMoved, {unit, who(unit), {}, kind, place, {}, {}});
}

void Recorder::requestRemoved(quint8 unit, int kind, int place)
{
    if (running_)
        event(Kind::RequestRemoved, {unit, who(unit), {}, kind, place, {}, {}});
}

void Recorder::requestCarried(quint8 unit, int kind, int place, const QString &name,
                              const QString &organization)
{
    if (!running_)
        return;
    // Who asked, as the list names them, with the identity the unit has now.
    Participant p = who(unit);
    if (!name.isEmpty())
        p.name = name;
    event(Kind::RequestCarried, {unit, p, {}, kind, place, organization, {}});
}

void Recorder::floorGiven(quint8 unit, int kind)
{
    if (running_)
        event(Kind::FloorGiven, {unit, who(unit), {}, kind, {}, {}, {}});
}

void Recorder::extraTime(quint8 unit, qint64 ms, qint64 totalMs)
{
    if (running_)
        event(Kind::ExtraTime, {unit, who(unit), {}, ms, totalMs, {}, {}});
}

void Recorder::budgetsSet(const RecordedBudgets &budgets)
{
    if (running_)
        event(Kind::BudgetsSet,
              {{}, {}, budgets.speechLimit, budgets.participant, budgets.organization, {}, {}});
}

}  // namespace tavenra::records

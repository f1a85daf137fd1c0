/*
 * Rebuilds the speakers list by replaying recorded events from an empty list, and finds the
 * budgets by searching a meeting's events from the back. Both depend on the events coming oldest
 * first. Nothing is kept between calls, so each call reads the records anew.
 */
#include "records/speakersrecords.h"

#include <QtGlobal>

#include <algorithm>

namespace tavenra::records {

std::vector<ListedRequest> speakersListOf(const std::vector<Event> &events)
{
    std::vector<ListedRequest> list;
    // Takes the unit's entry out and hands it back, or nothing if it has none. Every insertion
    // below goes through it first, so a unit is listed at most once.
    const auto take = [&list](int unit) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [unit](const ListedRequest &r) { return r.unit == unit; });
        if (it == list.end())
            return std::optional<ListedRequest>();
        const ListedRequest r = *it;
        list.erase(it);
        return std::optional<ListedRequest>(r);
    };
    for (const Event &e : events) {
        // Budget events carry no unit and leave the list as it is.
        if (!e.unit)
            continue;
        switch (e.kind) {
        case Kind::RequestAdded:
        case Kind::RequestCarried:
        case Kind::RequestMoved: {
            const std::optional<ListedRequest> was = take(*e.unit);
            ListedRequest r{*e.unit, int(e.value1.value_or(0)), e.name, e.detail};
            // A move keeps who asked as they were named then.
            if (e.kind == Kind::RequestMoved && was) {
                r.name = was->name;
                r.organization = was->organization;
            }
            // Counted with the unit already out: of three listed, the first moved to place 2 ends
            // up last. A place past the end becomes the end.
            const qint64 place = qBound<qint64>(0, e.value2.value_or(0), qint64(list.size()));
            list.insert(list.begin() + place, r);
            break;
        }
        case Kind::RequestRemoved:
        case Kind::FloorGiven:
            take(*e.unit);
            break;
        default:
            break;
        }
    }
    return list;
}

std::vector<ListedRequest> lastSpeakersList(const Reader &reader)
{
    const std::vector<Meeting> meetings = reader.meetings();
    if (meetings.empty())
        return {};
    return speakersListOf(reader.events(meetings.back().id, KindGroup::SpeakersList));
}

std::optional<RecordedBudgets> recordedBudgets(const Reader &reader, qint64 meeting)
{
    const std::vector<Event> events = reader.events(meeting, KindGroup::SpeakersList);
    // Each BudgetsSet carries all three budgets, so the newest is enough.
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->kind == Kind::BudgetsSet)
            return RecordedBudgets{e->value1, e->value2, e->duration};
    }
    return std::nullopt;
}

}  // namespace tavenra::records

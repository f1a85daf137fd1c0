// The speakers list and the speaking time budgets, as Core keeps them in the records.
#include "core/core.h"

#include "base/guard.h"
#include "records/reader.h"
#include "records/speakersrecords.h"

namespace tavenra::core {

namespace {

std::optional<qint64> ms(const std::optional<int> &seconds)
{
    // An empty value stays empty, so a budget that is not set never turns into one of 0 ms. The
    // widening to qint64 comes before the multiplication, since an int would overflow above
    // 2147483 s; 90 s gives 90000.
    return seconds ? std::optional<qint64>(qint64(*seconds) * 1000) : std::nullopt;
}

// The budgets as the records keep them, with the speech limit in force (0: no limit).
records::RecordedBudgets recorded(const conference::SpeechBudgets::Budgets &b, int limitSeconds)
{
    // A limit of 0 or less is kept as no value, not as 0 ms.
    return {ms(b.participant), ms(b.organization),
            limitSeconds > 0 ? ms(limitSeconds) : std::nullopt};
}

}  // namespace

void Core::wireSpeakers()
{
    using conference::SpeakerList;
    recorder_.setSpeechBudgetLookup([this](quint8 unit) {
        records::SpeechBudget b;
        const int limit = speakingTime_.limitOf(unit);
        // Unlike in recorded(), a limit of 0 is passed on here as 0 ms; only a negative one leaves
        // the field as constructed.
        if (limit >= 0)
            b.limit = qint64(limit) * 1000;
        if (speakingTime_.extraOf(unit) > 0)
            b.extra = qint64(speakingTime_.extraOf(unit)) * 1000;
        return b;
    });
    recorder_.setOrganizationLookup([this](quint8 unit) { return db_.organizationOf(unit); });
    records::Recorder *r = &recorder_;
    connect(&speakers_, &SpeakerList::added, this, [r](const SpeakerList::Request &q, int place) {
        r->requestAdded(q.unit, int(q.kind), place, q.organization);
    });
    connect(&speakers_, &SpeakerList::moved, this, [r](const SpeakerList::Request &q, int place) {
        r->requestMoved(q.unit, int(q.kind), place);
    });
    connect(&speakers_, &SpeakerList::removed, this, [r](const SpeakerList::Request &q, int place) {
        r->requestRemoved(q.unit, int(q.kind), place);
    });
    connect(&speakers_, &SpeakerList::floorGiven, this,
            [r](const SpeakerList::Request &q) { r->floorGiven(q.unit, int(q.kind)); });
    connect(&speakingTime_, &conference::SpeakingTime::extraTimeGiven, this,
            [r](quint8 unit, int seconds, int total) {
                r->extraTime(unit, qint64(seconds) * 1000, qint64(total) * 1000);
            });
    connect(&budgets_, &conference::SpeechBudgets::changed, this,
            [this](const conference::SpeechBudgets::Budgets &b) {
                // The signal carries the budgets alone, so the limit is read from speakingTime_
                // when the change arrives.
                recorder_.budgetsSet(recorded(b, speakingTime_.limitSeconds()));
            });
}

void Core::restoreSpeakers()
{
    // A list that cannot be read back is said, and the meeting begins with an empty one.
    guarded(notifier_, [this] {
        const records::Reader reader(records_.database(), language_.state().english());
        std::vector<conference::SpeakerList::Request> list;
        // The list is built in full before restore(), so a read that throws halfway leaves
        // speakers_ untouched. A stored kind outside 0..2 is clamped before the cast: 7 becomes 2,
        // -1 becomes 0.
        for (const records::ListedRequest &r : records::lastSpeakersList(reader))
            list.push_back({quint8(r.unit), conference::SpeakerList::Kind(qBound(0, r.kind, 2)),
                            r.name, r.organization});
        if (!list.empty())
            speakers_.restore(list);
    });
}

void Core::recordSpeakersAtBegin()
{
    const std::vector<conference::SpeakerList::Request> &list = speakers_.requests();
    // beginMeeting() calls this after the recorder has begun the meeting, so the entries belong to
    // the new one. Places count from 0 in list order.
    for (size_t i = 0; i < list.size(); ++i)
        recorder_.requestCarried(list[i].unit, int(list[i].kind), int(i), list[i].name,
                                 list[i].organization);
    const conference::SpeechBudgets::Budgets &b = budgets_.budgets();
    // When any() is false nothing is written, not even a speech limit in force.
    if (b.any())
        recorder_.budgetsSet(recorded(b, speakingTime_.limitSeconds()));
}

}  // namespace tavenra::core

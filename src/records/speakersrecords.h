#pragma once

#include "records/event.h"
#include "records/reader.h"

#include <optional>
#include <vector>

namespace tavenra::records {

// The speakers list as a meeting's events leave it: each request added, carried, moved or
// removed, or given the floor, played in the order they happened.
std::vector<ListedRequest> speakersListOf(const std::vector<Event> &events);
// The list as the file's last meeting left it: the one a console starting now goes on with.
// Empty in a file without meetings. Throws tavenra::Error when the file cannot be read.
std::vector<ListedRequest> lastSpeakersList(const Reader &reader);
// The speaking time budgets a meeting recorded last; none: it recorded none.
std::optional<RecordedBudgets> recordedBudgets(const Reader &reader, qint64 meeting);

}  // namespace tavenra::records

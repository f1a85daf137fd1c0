/*
 * Keeps a list of the open microphones in step with the speaking time's signals and gathers which
 * units changed. Each signal updates the list first and then emits changed(); a receiver calls
 * takeChanges() and looks each unit up with speechOf(), where null means the speech has ended.
 * Several signals may pass between two takes, and their changes add up.
 */
#include "display/roommirror.h"

#include <algorithm>

namespace tavenra::display {

RoomMirror::RoomMirror(QString title, conference::SpeakingTime &speakingTime,
                       std::function<QString(quint8)> nameOf, QObject *parent)
    : QObject(parent), title_(std::move(title)), speakingTime_(speakingTime),
      nameOf_(std::move(nameOf))
{
    // One place for every quint8 value; as a unit has at most one speech, the list never has to
    // grow beyond this.
    speeches_.reserve(256);
    for (const quint8 unit : speakingTime.speakers())
        began(speakingTime.speech(unit));
    // began() marked the speeches already running, but they are the starting state, not changes.
    // Both resets are needed: a mark left without its unit in the list would keep that unit from
    // ever being reported.
    changes_ = {};
    marked_.fill(false);

    using conference::SpeakingTime;
    connect(&speakingTime, &SpeakingTime::speechChanged, this,
            [this](const SpeakingTime::Speech &speech) {
                if (speech.speaking)
                    began(speech);
                else
                    ended(speech.unit);
                emit changed();
            });
    connect(&speakingTime, &SpeakingTime::ticked, this,
            [this](const std::vector<SpeakingTime::Speech> &speeches) {
                for (const SpeakingTime::Speech &s : speeches) {
                    auto it = std::find_if(speeches_.begin(), speeches_.end(),
                                           [&](const Speech &o) { return o.unit == s.unit; });
                    // A tick for a unit without a speech here is passed over, as is one that moves
                    // neither seconds nor level. changed() still goes out, so a take may come back
                    // empty.
                    if (it == speeches_.end() || (it->seconds == s.seconds && it->level == s.level))
                        continue;
                    it->seconds = s.seconds;
                    it->level = s.level;
                    mark(s.unit);
                }
                emit changed();
            });
    connect(&speakingTime, &SpeakingTime::limitChanged, this, [this] {
        changes_.limit = true;
        emit changed();
    });
}

// The pointer goes into speeches_ and holds only until a speech begins or ends.
const RoomMirror::Speech *RoomMirror::speechOf(quint8 unit) const
{
    for (const Speech &s : speeches_)
        if (s.unit == unit)
            return &s;
    return nullptr;
}

void RoomMirror::began(const conference::SpeakingTime::Speech &speech)
{
    // A unit that begins again is taken out first, so it appears once, moves to the end of the
    // order and has its name looked up anew.
    if (speechOf(speech.unit))
        ended(speech.unit);
    speeches_.push_back(
        {speech.unit, nameOf_ ? nameOf_(speech.unit) : QString(), speech.seconds, speech.level});
    mark(speech.unit);
}

void RoomMirror::ended(quint8 unit)
{
    speeches_.erase(std::remove_if(speeches_.begin(), speeches_.end(),
                                   [unit](const Speech &s) { return s.unit == unit; }),
                    speeches_.end());
    mark(unit);
}

// Lists a unit once per take, however often it changes: one that ticks three times and then ends
// is a single entry.
void RoomMirror::mark(quint8 unit)
{
    if (marked_[unit])
        return;
    marked_[unit] = true;
    changes_.units.push_back(unit);
}

RoomMirror::Changes RoomMirror::takeChanges()
{
    Changes taken = std::move(changes_);
    // Moving empties the vector but leaves limit as it was, so without this reset a limit change
    // would be reported at every later take.
    changes_ = {};
    for (const quint8 unit : taken.units)
        marked_[unit] = false;
    return taken;
}

}  // namespace tavenra::display

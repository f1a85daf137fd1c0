/*
 * Keeps its own copy of the floor holder, the speech clock and the head of the request list. A
 * list signal rebuilds the whole copy, while a speech signal or tick touches only the clock. The
 * copy is kept current even while the board is off the projection, so a reader must ask shown()
 * before using it.
 */
#include "display/speakersmirror.h"

#include "voting/projection.h"

namespace tavenra::display {

SpeakersMirror::SpeakersMirror(const conference::SpeakerList &list,
                               const conference::SpeakingTime &time,
                               const voting::Projection &projection, QObject *parent)
    : QObject(parent), list_(list), time_(time), projection_(projection)
{
    showList();
    using conference::SpeakerList;
    using conference::SpeakingTime;
    connect(&list, &SpeakerList::changed, this, &SpeakersMirror::showList);
    connect(&list, &SpeakerList::floorChanged, this, &SpeakersMirror::showList);
    connect(&time, &SpeakingTime::speechChanged, this, &SpeakersMirror::showSpeech);
    // A tick may bring several speeches; only the one of the unit on the floor matters here.
    connect(&time, &SpeakingTime::ticked, this,
            [this](const std::vector<SpeakingTime::Speech> &speeches) {
                if (!floor_)
                    return;
                for (const SpeakingTime::Speech &s : speeches) {
                    if (s.unit == floor_->request.unit) {
                        showSpeech(s);
                        return;
                    }
                }
            });
    connect(&projection, &voting::Projection::speakersShownChanged, this, &SpeakersMirror::changed);
}

bool SpeakersMirror::shown() const { return projection_.speakersShown(); }

void SpeakersMirror::showList()
{
    std::optional<Floor> floor;
    // A negative floor means nobody has it, so the narrowing to quint8 below must stay behind this
    // test.
    if (list_.floor() >= 0)
        floor = Floor{list_.floorRequest(),
                      conference::floorClock(time_.speech(quint8(list_.floor())))};
    // The smaller size bounds the copy: 3 requests give 3, 8 give the first 5.
    const std::vector<conference::SpeakerList::Request> &requests = list_.requests();
    std::vector<conference::SpeakerList::Request> next(
        requests.begin(), requests.begin() + qMin<qsizetype>(ShownNext, requests.size()));
    floor_ = std::move(floor);
    next_ = std::move(next);
    emit changed();
}

void SpeakersMirror::showSpeech(const conference::SpeakingTime::Speech &speech)
{
    if (!floor_ || speech.unit != floor_->request.unit)
        return;
    const conference::FloorClock clock = conference::floorClock(speech);
    // Ticks that leave all three values alike emit nothing, which spares listeners needless work.
    if (clock.seconds == floor_->clock.seconds && clock.tone == floor_->clock.tone &&
        clock.countdown == floor_->clock.countdown)
        return;
    floor_->clock = clock;
    emit changed();
}

}  // namespace tavenra::display

#pragma once

#include "conference/floorclock.h"
#include "conference/speakerlist.h"

#include <QObject>

#include <optional>
#include <vector>

namespace tavenra::voting {
class Projection;
}

namespace tavenra::display {

// What the projection's speakers board shows, while the operator shows it there: who has the
// floor with the clock of the speech (conference::FloorClock), and the next names of the list.
// Nothing of the list while the board is off the projection: the operator's box is what lets
// the room see it. Fed by the list's signals, the speaking time's and the projection's.
class SpeakersMirror : public QObject {
    Q_OBJECT
public:
    static constexpr int ShownNext = 5;

    struct Floor {
        conference::SpeakerList::Request request;
        conference::FloorClock clock;
    };

    SpeakersMirror(const conference::SpeakerList &list, const conference::SpeakingTime &time,
                   const voting::Projection &projection, QObject *parent = nullptr);

    // The board is on the projection: the room may see the list.
    bool shown() const;
    // The speaker, while someone has the floor.
    const std::optional<Floor> &floor() const { return floor_; }
    // The next requests, at most ShownNext.
    const std::vector<conference::SpeakerList::Request> &next() const { return next_; }

signals:
    void changed();

private:
    void showList();
    void showSpeech(const conference::SpeakingTime::Speech &speech);

    const conference::SpeakerList &list_;
    const conference::SpeakingTime &time_;
    const voting::Projection &projection_;
    std::optional<Floor> floor_;
    std::vector<conference::SpeakerList::Request> next_;
};

}  // namespace tavenra::display

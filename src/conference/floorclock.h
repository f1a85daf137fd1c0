#pragma once

#include "conference/speakingtime.h"

namespace tavenra::conference {

// The clock the room is shown for the speech that has the floor: the time left of its limit,
// counted down, or the time spoken when it has none; amber in the speech's warning, red in its
// last RedSeconds and at its end. The projection's board and the room display show the same.
struct FloorClock {
    enum class Tone : quint8 { Normal, Amber, Red };
    static constexpr int RedSeconds = 10;

    int seconds = 0;         // left, or spoken without a limit
    bool countdown = false;  // the speech has a limit
    Tone tone = Tone::Normal;

    // m:ss of seconds.
    QString text() const { return SpeakingTime::clockText(seconds); }
};

FloorClock floorClock(const SpeakingTime::Speech &speech);

}  // namespace tavenra::conference

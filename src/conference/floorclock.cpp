/*
 * Turns one speech's seconds, limit and level into the reading and tone to show.
 */
#include "conference/floorclock.h"

#include <QtGlobal>

namespace tavenra::conference {

FloorClock floorClock(const SpeakingTime::Speech &speech)
{
    FloorClock c;
    if (speech.limit < 0) {
        c.seconds = speech.seconds;
        return c;
    }
    c.countdown = true;
    c.seconds = qMax(0, speech.limit - speech.seconds);
    if (!speech.speaking)
        return c;
    // With a limit of 60, 49 seconds spoken leave 11, and 50 leave 10, which is red.
    if (speech.limit - speech.seconds <= FloorClock::RedSeconds ||
        speech.level == SpeakingTime::Level::Over)
        c.tone = FloorClock::Tone::Red;
    else if (speech.level == SpeakingTime::Level::Warning)
        c.tone = FloorClock::Tone::Amber;
    return c;
}

}  // namespace tavenra::conference

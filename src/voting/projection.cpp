/*
 * Flips or sets two independent 0/1 flags, storing each before its signal goes out so that a
 * directly connected slot reads the new state.
 */
#include "voting/projection.h"

namespace tavenra::voting {

void Projection::toggle()
{
    ProjectionShown = ProjectionShown == 1 ? 0 : 1;
    emit shownChanged(shown());
}

void Projection::showSpeakers(bool shown)
{
    if (shown == speakersShown())
        return;
    SpeakersShown = shown ? 1 : 0;
    emit speakersShownChanged(shown);
}

}  // namespace tavenra::voting

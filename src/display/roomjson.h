#pragma once

#include "base/state.h"
#include "display/planmirror.h"
#include "display/projectionmirror.h"
#include "display/roommirror.h"
#include "display/signinmirror.h"
#include "display/speakersmirror.h"

#include <QJsonObject>
#include <QJsonValue>

namespace tavenra::display {

// The parts of the room display's messages (README, "Room display", has the format), each
// made from what its mirror holds.

// An open microphone of the room view.
QJsonObject speechJson(const RoomMirror::Speech &speech);
// The projection as the page's projection view shows it: nothing but that it is hidden while
// the projection window is, else the window's elements.
QJsonObject projectionJson(const ProjectionMirror &projection, const LanguageState &language);
// The seat plan in force; null without one.
QJsonValue planJson(const PlanMirror &plan);
// One seat of it: whole without before, else its address and the values that differ from
// before ("key" null when a key is no longer shown).
QJsonObject seatJson(const PlanMirror::Seat &seat, const PlanMirror::Seat *before = nullptr);
// The speakers board; null while it is off the projection.
QJsonValue speakersJson(const SpeakersMirror &speakers);
// The sign-in count; null before a sign-in has begun.
QJsonValue signInJson(const SignInMirror &signIn);

}  // namespace tavenra::display

#pragma once

#include "ui/seatplanscene.h"

namespace tavenra {
class Notifier;
}
namespace tavenra::core {
class Core;
}
namespace tavenra::ui {
class ConferencePage;
class ListImportDialog;
class NetworkDialog;
class ParticipantPage;
class ProjectedSeatPlan;
class ProjectionWindow;
class RulesDialog;
class SeatPlanView;
class SignInWindow;
class SpeakersWindow;
class VotingPage;
}  // namespace tavenra::ui

namespace tavenra::app {

// How the console connects its windows to Core and to each other, one function a piece.
// Console calls each once, when the windows are made; the tests of those windows call the
// same functions on a Core of their own, so a window under test is wired as in the program.

// The central unit's reply to the address request shows in the network dialog.
void wireNetworkDialog(core::Core &core, ui::NetworkDialog &dialog);

// A list the participant page has read goes to the import preview.
void wireListImport(ui::ParticipantPage &page, ui::ListImportDialog &preview);

// The voting page and the windows its buttons open.
struct VotingWindows {
    ui::VotingPage &page;
    ui::ProjectionWindow &projection;
    ui::SignInWindow &signIn;
    ui::RulesDialog &rules;
};

// The projection window shows the vote, follows the projection's shown state and shows the
// speech mode's prompt on its status line.
void wireProjection(core::Core &core, ui::ProjectionWindow &projection);

// The voting windows on Core and on each other: the page's vote texts stored in Sys.ini;
// the vote drawn on the projection as well, whose clock the page shows too; the page's
// project button and title slider acting on the projection, the button pressed while it
// projects; the speech mode's prompt on the projection's status line; the sign-in window
// running the sign-in (its failures told through notifier) and opened by the page; the
// rules dialog opened on its voting page.
void wireVotingWindows(core::Core &core, Notifier &notifier, const VotingWindows &windows);

// What the seat plans are drawn from: the owners of Core's microphones, speeches, sign-in,
// votes, participants, plan and speakers list; a click's failure is told through notifier.
ui::SeatPlanScene::Sources seatPlanSources(core::Core &core, Notifier &notifier);

// The seat plan on the conference page, in the place of the buttons while the panel view's
// choice says so; the page's switch changes the choice (stored by its owner first: a store
// that fails is told through notifier, and the page goes on showing what the file says).
void wireSeatPlan(core::Core &core, Notifier &notifier, ui::ConferencePage &page,
                  ui::SeatPlanView &plan);

// The seat plan on the projection, beside its charts while the voting page's box is ticked.
void wireProjectedSeatPlan(ui::VotingPage &page, ui::ProjectionWindow &projection,
                           ui::ProjectedSeatPlan &plan);

// The speakers list's windows.
struct SpeakersWindows {
    ui::ConferencePage &page;
    ui::SpeakersWindow &list;
    ui::ProjectionWindow &projection;
};

// The speakers list on the conference page, its window and the projection: a Ctrl-click on a
// microphone button asks the list for the floor (a refusal told through notifier), the page's
// button opens the list's window, whose projection box shows the list on the projection
// (showing the projection if it is not).
void wireSpeakersWindows(core::Core &core, Notifier &notifier, const SpeakersWindows &windows);

// The seat plan on the conference page asks the speakers list too: a Ctrl-click on a seat (Ctrl
// and Shift: a reply) is a request, as on the unit's button, its refusal told through notifier.
void wireSeatPlanRequests(core::Core &core, Notifier &notifier, ui::SeatPlanView &plan);

}  // namespace tavenra::app

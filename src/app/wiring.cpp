/*
 * Joins the signals of Core's objects and of the windows to the slots that act on them: a click
 * goes from a page to a window or to one of Core's objects, and a changed state comes back through
 * a signal. Where a window follows such a state, its present value is handed over as well, because
 * a signal tells only of later changes. The lambdas hold references, so what they refer to must
 * outlive the connections. The seat plan's switch and the requests for the floor run through
 * guarded, which turns an exception into a message.
 */
#include "app/wiring.h"

#include "base/guard.h"
#include "core/core.h"
#include "ui/conferencepage.h"
#include "ui/listimportdialog.h"
#include "ui/networkdialog.h"
#include "ui/participantpage.h"
#include "ui/projectedseatplan.h"
#include "ui/projectionwindow.h"
#include "ui/rulesdialog.h"
#include "ui/seatplanview.h"
#include "ui/signinwindow.h"
#include "ui/speakerswindow.h"
#include "ui/votingpage.h"

namespace tavenra::app {

void wireNetworkDialog(core::Core &core, ui::NetworkDialog &dialog)
{
    QObject::connect(&core, &core::Core::networkAddressReceived, &dialog,
                     &ui::NetworkDialog::showAddress);
}

void wireListImport(ui::ParticipantPage &page, ui::ListImportDialog &preview)
{
    QObject::connect(&page, &ui::ParticipantPage::listRead, &preview,
                     &ui::ListImportDialog::preview);
}

void wireProjection(core::Core &core, ui::ProjectionWindow &projection)
{
    projection.attach(core.vote());
    projection.follow(core.projection());
    QObject::connect(&core.speechMode(), &conference::SpeechMode::projectionPrompt, &projection,
                     &ui::ProjectionWindow::setStatusLine);
}

void wireVotingWindows(core::Core &core, Notifier &notifier, const VotingWindows &windows)
{
    ui::VotingPage &page = windows.page;
    ui::ProjectionWindow &projection = windows.projection;
    ui::SignInWindow &signIn = windows.signIn;
    ui::RulesDialog &rules = windows.rules;
    page.setVoteTexts(core.voteTexts());

    // Makes the projection's own connections, so a caller of this function must not call
    // wireProjection for the same window too: each slot would then run twice per signal.
    wireProjection(core, projection);
    // After the window's own connection (wireProjection), so the page follows a window shown.
    voting::Projection &shown = core.projection();
    page.setProjecting(shown.shown());
    QObject::connect(&shown, &voting::Projection::shownChanged, &page,
                     &ui::VotingPage::setProjecting);
    QObject::connect(&projection, &ui::ProjectionWindow::clockTicked, &page,
                     &ui::VotingPage::setClock);
    QObject::connect(&page, &ui::VotingPage::projectClicked, &projection,
                     &ui::ProjectionWindow::showOrHide);
    QObject::connect(&page, &ui::VotingPage::projectionTitleSizeChanged, &projection,
                     &ui::ProjectionWindow::setTitleSize);

    signIn.attach(core.signIn(), notifier);
    // For a window already visible show() changes nothing; raise() and activateWindow() bring one
    // that lies behind others forward.
    QObject::connect(&page, &ui::VotingPage::signInClicked, &signIn, [&signIn] {
        signIn.show();
        signIn.raise();
        signIn.activateWindow();
    });
    QObject::connect(&page, &ui::VotingPage::rulesClicked, &rules,
                     [&rules] { rules.showPage(ui::RulesDialog::VotePage); });
}

ui::SeatPlanScene::Sources seatPlanSources(core::Core &core, Notifier &notifier)
{
    // The values are matched by position, so their order must stay the one Sources expects.
    return {core.language(),  core.micPanel(), core.speakingTime(),
            core.signIn(),    core.vote(),     core.participantDb(),
            core.seatPlans(), notifier,        core.speakerList()};
}

void wireSeatPlan(core::Core &core, Notifier &notifier, ui::ConferencePage &page,
                  ui::SeatPlanView &plan)
{
    conference::PanelView &choice = core.panelView();
    page.setSeatPlan(&plan);
    page.showSeatPlan(choice.seatPlan());
    QObject::connect(&choice, &conference::PanelView::chosen, &page,
                     &ui::ConferencePage::showSeatPlan);
    // The choice is read at the click, so each click flips the one in force. Connected twice, a
    // click would flip it twice and change nothing.
    QObject::connect(&page, &ui::ConferencePage::seatPlanClicked, &page,
                     [&choice, &notifier, &page] {
                         guarded(notifier, [&] { choice.choose(!choice.seatPlan()); });
                         // After a store that failed the switch shows the choice in force.
                         page.showSeatPlan(choice.seatPlan());
                     });
}

void wireProjectedSeatPlan(ui::VotingPage &page, ui::ProjectionWindow &projection,
                           ui::ProjectedSeatPlan &plan)
{
    projection.setSeatPlan(&plan);
    QObject::connect(&page, &ui::VotingPage::projectSeatPlanToggled, &plan, &QWidget::setVisible);
}

}  // namespace tavenra::app

namespace tavenra::app {

namespace {

// What a Ctrl-click on a button or a seat does: the unit asks the list for the floor.
auto askForTheFloor(core::Core &core, Notifier &notifier)
{
    // The lambda refers to the list itself and not to the parameter core, so it stays usable after
    // this function returns, as long as the list and the notifier live.
    return [&speakers = core.speakerList(), &notifier](quint8 address,
                                                       conference::SpeakerList::Kind kind) {
        guarded(notifier, [&] { speakers.request(address, kind); });
    };
}

}  // namespace

void wireSpeakersWindows(core::Core &core, Notifier &notifier, const SpeakersWindows &windows)
{
    ui::SpeakersWindow &list = windows.list;
    ui::ProjectionWindow &projection = windows.projection;
    conference::SpeakerList &speakers = core.speakerList();
    // The list window is only the context here: the request goes to speakers, and the connection
    // ends with the window.
    QObject::connect(&windows.page, &ui::ConferencePage::requestClicked, &list,
                     askForTheFloor(core, notifier));
    QObject::connect(&windows.page, &ui::ConferencePage::speakersClicked, &list,
                     &ui::SpeakersWindow::showWindow);
    projection.attachSpeakers(speakers, core.speakingTime());
    // Whether the board is on the projection is the projection's; the window follows it.
    voting::Projection &shown = core.projection();
    projection.showSpeakers(shown.speakersShown());
    QObject::connect(&shown, &voting::Projection::speakersShownChanged, &projection,
                     &ui::ProjectionWindow::showSpeakers);
    QObject::connect(&list, &ui::SpeakersWindow::projectionToggled, &projection,
                     [&shown, &list](bool on) {
                         // The board is switched before the projection is opened. toggle() flips
                         // the shown state, hence the test: ticking the box while the projection
                         // is up must not hide it. With on false only the board is switched, and
                         // the projection stays as it was.
                         shown.showSpeakers(on);
                         if (on && !shown.shown()) {
                             shown.toggle();
                             // The operator goes on with the list.
                             list.showWindow();
                         }
                     });
}

void wireSeatPlanRequests(core::Core &core, Notifier &notifier, ui::SeatPlanView &plan)
{
    QObject::connect(&plan, &ui::SeatPlanView::requestClicked, &plan,
                     askForTheFloor(core, notifier));
}

}  // namespace tavenra::app

#include "app/wiring.h"

#include "core/core.h"
#include "ui/listimportdialog.h"
#include "ui/networkdialog.h"
#include "ui/participantpage.h"
#include "ui/projectionwindow.h"
#include "ui/rulesdialog.h"
#include "ui/signinwindow.h"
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

void wireVotingWindows(core::Core &core, Notifier &notifier, const VotingWindows &windows)
{
    ui::VotingPage &page = windows.page;
    ui::ProjectionWindow &projection = windows.projection;
    ui::SignInWindow &signIn = windows.signIn;
    ui::RulesDialog &rules = windows.rules;
    page.setVoteTexts(core.voteTexts());

    projection.attach(core.vote());
    projection.follow(core.projection());
    page.setProjecting(projection.projecting());
    QObject::connect(&projection, &ui::ProjectionWindow::shownChanged, &page,
                     &ui::VotingPage::setProjecting);
    QObject::connect(&projection, &ui::ProjectionWindow::clockTicked, &page,
                     &ui::VotingPage::setClock);
    QObject::connect(&page, &ui::VotingPage::projectClicked, &projection,
                     &ui::ProjectionWindow::showOrHide);
    QObject::connect(&page, &ui::VotingPage::projectionTitleSizeChanged, &projection,
                     &ui::ProjectionWindow::setTitleSize);
    QObject::connect(&core.speechMode(), &conference::SpeechMode::projectionPrompt, &projection,
                     &ui::ProjectionWindow::setStatusLine);

    signIn.attach(core.signIn(), notifier);
    QObject::connect(&page, &ui::VotingPage::signInClicked, &signIn, [&signIn] {
        signIn.show();
        signIn.raise();
        signIn.activateWindow();
    });
    QObject::connect(&page, &ui::VotingPage::rulesClicked, &rules,
                     [&rules] { rules.showPage(ui::RulesDialog::VotePage); });
}

}  // namespace tavenra::app

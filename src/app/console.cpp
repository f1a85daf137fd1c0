/*
 * Builds the running console from its parts and decides which of them outlives which. The
 * constructor picks real or supplied clock, transports and notifier, then makes Core and the room
 * display on top of them. start() creates the windows and connects them to Core before Core's
 * start-up runs, so signals sent during that run already have receivers. After login the meeting
 * and the display begin, and closing the main window ends them in reverse order and then emits
 * finished().
 */
#include "app/console.h"

#include "app/instancelock.h"
#include "app/wiring.h"
#include "base/guard.h"
#include "display/roomdisplay.h"
#include "link/portlist.h"
#include "ui/camerapage.h"
#include "ui/conferencepage.h"
#include "ui/displaydialog.h"
#include "ui/identitydialog.h"
#include "ui/listimportdialog.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"
#include "ui/messageboxnotifier.h"
#include "ui/networkdialog.h"
#include "ui/numberingdialog.h"
#include "ui/participantpage.h"
#include "ui/passworddialog.h"
#include "ui/projectedseatplan.h"
#include "ui/projectionwindow.h"
#include "ui/recordswindow.h"
#include "ui/rulesdialog.h"
#include "ui/seatplanview.h"
#include "ui/signinwindow.h"
#include "ui/speakerswindow.h"
#include "ui/speechmodedialog.h"
#include "ui/splash.h"
#include "ui/votingpage.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavenra::app {

// The initialisers read options_, not the parameter, which has already been moved from. They also
// depend on the declaration order in the class: options_ comes first, realTime_ before busyTime_,
// and qtSerial_ and qtUdp_ before the references bound to them. Reordering those members would
// bind a reference through a pointer that is not yet set. A null option makes the real object
// here; a given one is used by reference and stays the caller's.
Console::Console(ConsoleOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)),
      realTime_(options_.time ? nullptr : std::make_unique<RealTime>()),
      busyTime_(options_.time ? *options_.time : *realTime_), time_(busyTime_),
      qtSerial_(options_.serial ? nullptr : std::make_unique<link::QtSerialTransport>()),
      qtUdp_(options_.udp ? nullptr : std::make_unique<link::QtUdpTransport>()),
      serial_(options_.serial ? *options_.serial : *qtSerial_),
      udp_(options_.udp ? *options_.udp : *qtUdp_)
{
    // With a given notifier boxes_ stays null, and later code tests boxes_ to learn whether the
    // message boxes are in use.
    if (options_.notifier) {
        notifier_ = options_.notifier;
    } else {
        boxes_ = std::make_unique<ui::MessageBoxNotifier>();
        notifier_ = boxes_.get();
    }
    core::CoreOptions coreOptions;
    coreOptions.appDir = programFolder(options_.appDir);
    // The flag, not the list's emptiness, makes the choice: an empty list with serialPortsGiven
    // true reaches Core as empty, while false asks serialSearchList().
    coreOptions.serialPorts =
        options_.serialPortsGiven ? options_.serialPorts : link::serialSearchList();
    // Core gets time_, which is the BusyTime wrapper even around a supplied clock, so its plain
    // pauses show the wait cursor. The transports and the clock are declared before core_ and so
    // are destroyed after it.
    core_ = std::make_unique<core::Core>(std::move(coreOptions), serial_, udp_, *notifier_, time_);
    display_ = std::make_unique<display::RoomDisplay>(*core_);
    // The language is known only once Core exists, so the boxes are made first and told it
    // afterwards.
    if (boxes_)
        boxes_->setLanguage(core_->language());
    loadQtTranslations();
}

// Defined here because the header only forward-declares the window types, and unique_ptr needs
// them complete to delete them. Members go in reverse order of declaration: the windows first,
// then the display, then Core.
Console::~Console() = default;

void Console::loadQtTranslations()
{
    // Qt speaks English by itself. Without Debian's translations the standard buttons stay
    // English, which is no reason to stop the console.
    if (core_->language().english())
        return;
    // Installing does not pass ownership to the application, so the translator moves to qtTexts_
    // to stay alive. If loading or installing fails, the local pointer deletes it.
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(QStringLiteral("qtbase_zh_CN"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(texts.get()))
        qtTexts_ = std::move(texts);
}

// The order matters: the pages need the main window, the dialogs are wired to the pages, and the
// conference page is wired to the dialogs.
void Console::start()
{
    createMainWindow();
    createPages();
    createDialogs();
    wireConferencePage();

    // A false result skips only the vote texts and the English popup items; the login timer and
    // the main window follow either way.
    const bool databaseOpened = core_->startUp();
    if (databaseOpened) {
        votingPage_->loadVoteTexts();
        if (core_->language().english())
            main_->englishPopupItems();
    }
    // The login opens once the loop runs.
    main_->startLoginTimer();
    main_->show();
}

// When a notifier was supplied there are no boxes to redirect, and only the search is stopped.
void Console::stopAsked()
{
    if (boxes_)
        boxes_->sendToStandardError();
    core_->stopSearching();
}

void Console::createMainWindow()
{
    const LanguageState &language = core_->language();
    main_ = std::make_unique<ui::MainWindow>(language);
    main_->applyLanguage();
    connect(main_.get(), &ui::MainWindow::closing, this, &Console::closeDown);
    connect(main_.get(), &ui::MainWindow::loginDue, this, &Console::showLogin);
    // The window is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted window.
    connect(&core_->link(), &link::Link::frameSent, main_.get(),
            [this](const QString &text) { main_->setStatusText(text); });
    connect(core_.get(), &core::Core::linkStatus, main_.get(), &ui::MainWindow::setLinkStatus);
    // A pulled adapter: say so where the link status is shown; sends are dropped from here on.
    connect(&serial_, &link::Transport::lost, main_.get(), [this](const QString &device) {
        main_->setLinkStatus(
            core_->language().text("串口连接已断开：%1", "Serial link lost: %1").arg(device));
    });
    connect(&core_->speechMode(), &conference::SpeechMode::statusText, main_.get(),
            [this](const QString &text) { main_->setStatusText(text, true); });
    connectGuarded(main_.get(), &ui::MainWindow::languageChosen, this, notifier_,
                   [this](bool english) { core_->chooseLanguage(english); });

    // The splash shows while Core waits and searches.
    connect(core_.get(), &core::Core::searchStarting, this, [this] {
        // Made anew for each search and deleted when that search finishes.
        splash_ = std::make_unique<ui::Splash>(core_->language());
        splash_->showNow();
    });
    connect(core_.get(), &core::Core::searchFinished, this, [this] { splash_.reset(); });
}

// The pages are made without a parent and handed to the main window by setPageContent, so the
// members are plain pointers that must not be deleted here.
void Console::createPages()
{
    const LanguageState &language = core_->language();
    conferencePage_ = new ui::ConferencePage(language, core_->AppDir(), core_->micPanel(),
                                             core_->speakingTime(), *notifier_);
    main_->setPageContent(0, conferencePage_);
    // Needs conferencePage_ to exist already, since that page is its parent and deletes it.
    seatPlan_ = new ui::SeatPlanView(seatPlanSources(*core_, *notifier_), core_->seatPlans(),
                                     conferencePage_);
    wireSeatPlan(*core_, *notifier_, *conferencePage_, *seatPlan_);
    participantPage_ = new ui::ParticipantPage(language, core_->participantDb(), *notifier_);
    main_->setPageContent(1, participantPage_);
    cameraPage_ = new ui::CameraPage(language, core_->camera(), core_->matrix(), *notifier_);
    main_->setPageContent(2, cameraPage_);
    connect(main_.get(), &ui::MainWindow::pageChanged, cameraPage_, &ui::CameraPage::pageChanged);
    votingPage_ = new ui::VotingPage(language, core_->vote(), core_->results(), *notifier_);
    // The title comes from the settings, which can be read before start-up; the vote texts wait in
    // start() until the database has opened.
    votingPage_->setMeetingTitle(core_->sysIni().title());
    votingPage_->clearLines();
    main_->setPageContent(3, votingPage_);
}

void Console::createDialogs()
{
    const LanguageState &language = core_->language();
    speechModeDialog_ =
        std::make_unique<ui::SpeechModeDialog>(language, core_->speechMode(), *notifier_);
    numberingDialog_ =
        std::make_unique<ui::NumberingDialog>(language, core_->numbering(), *notifier_);
    loginDialog_ = std::make_unique<ui::LoginDialog>(language, core_->login(), *notifier_);
    // The display begins after the meeting, and closeDown() ends it before the meeting's shutdown.
    connect(loginDialog_.get(), &ui::LoginDialog::loggedIn, main_.get(), [this] {
        main_->showPages();
        // The meeting, and its records, run from here to the shutdown; so does the room
        // display, when it is on.
        core_->beginMeeting();
        display_->begin();
    });
    networkDialog_ = std::make_unique<ui::NetworkDialog>(language, core_->network(), *notifier_);
    wireNetworkDialog(*core_, *networkDialog_);
    identityDialog_ =
        std::make_unique<ui::IdentityDialog>(language, core_->unitIdentity(), *notifier_);
    projection_ = std::make_unique<ui::ProjectionWindow>(language);
    passwordDialog_ = std::make_unique<ui::PasswordDialog>(language, core_->login(), *notifier_);
    signInWindow_ = std::make_unique<ui::SignInWindow>(language);
    // Not one of the designed windows: made after them, so their order stands.
    records_ = std::make_unique<ui::RecordsWindow>(language, core_->records(), *notifier_);
    rules_ = std::make_unique<ui::RulesDialog>(language, core_->meetingRules(), core_->vote(),
                                               *notifier_);
    // Takes references, so the voting page, projection, sign-in window and rules dialog must all
    // have been made above.
    wireVotingWindows(*core_, *notifier_, {*votingPage_, *projection_, *signInWindow_, *rules_});
    // Owned by the projection.
    auto *projectedPlan =
        new ui::ProjectedSeatPlan(seatPlanSources(*core_, *notifier_), projection_.get());
    wireProjectedSeatPlan(*votingPage_, *projection_, *projectedPlan);
    records_->setSeatPlans(core_->seatPlans());
    listImport_ =
        std::make_unique<ui::ListImportDialog>(language, core_->participantDb(), *notifier_);
    wireListImport(*participantPage_, *listImport_);
    speakers_ =
        std::make_unique<ui::SpeakersWindow>(language, core_->speakerList(), core_->speakingTime(),
                                             core_->micPanel(), core_->participantDb(), *notifier_);
    wireSpeakersWindows(*core_, *notifier_, {*conferencePage_, *speakers_, *projection_});
    wireSeatPlanRequests(*core_, *notifier_, *seatPlan_);
    displayDialog_ = std::make_unique<ui::DisplayDialog>(language, core_->displaySettings(),
                                                         *display_, *notifier_);
}

void Console::wireConferencePage()
{
    auto *page = conferencePage_;
    // Core's object, captured as a plain pointer; Core outlives the page, so it stays valid for
    // every click.
    conference::UnitCheck *check = &core_->unitCheck();
    connectGuarded(page, &ui::ConferencePage::checkClicked, this, notifier_,
                   [check] { check->startOrStop(); });
    connect(check, &conference::UnitCheck::buttonCaptionChanged, page,
            &ui::ConferencePage::setCheckCaption);
    connect(check, &conference::UnitCheck::progressChanged, page,
            &ui::ConferencePage::setCheckProgress);
    connectGuarded(page, &ui::ConferencePage::autoNumberClicked, this, notifier_,
                   [this] { core_->numbering().autoNumber(); });
    // The dialog is the context object, so the connection goes when the dialog does. raise()
    // matters when the dialog is already open behind another window, where show() alone changes
    // nothing.
    const auto showDialog = [page](auto signal, QWidget *dialog) {
        QObject::connect(page, signal, dialog, [dialog] {
            dialog->show();
            dialog->raise();
        });
    };
    // The pointer is taken now, not at the click, so the dialogs must already exist and must not
    // be replaced later.
    showDialog(&ui::ConferencePage::manualNumberClicked, numberingDialog_.get());
    showDialog(&ui::ConferencePage::speechModeClicked, speechModeDialog_.get());
    showDialog(&ui::ConferencePage::passwordClicked, passwordDialog_.get());
    connect(page, &ui::ConferencePage::identityClicked, this,
            [this] { identityDialog_->showIdentity(); });
    connect(page, &ui::ConferencePage::networkClicked, this, [this] { networkDialog_->open(); });
    connect(page, &ui::ConferencePage::speakingTimeClicked, this,
            [this] { rules_->showPage(ui::RulesDialog::SpeechPage); });
    connect(page, &ui::ConferencePage::displayClicked, this,
            [this] { displayDialog_->showSettings(); });
    connect(page, &ui::ConferencePage::languageClicked, main_.get(),
            &ui::MainWindow::popUpLanguageMenu);
    showDialog(&ui::ConferencePage::recordsClicked, records_.get());
}

// Connected before loginDialog_ is made; that works because start() sets the login timer going
// only after createDialogs().
void Console::showLogin() { loginDialog_->showLogin(); }

void Console::closeDown()
{
    // The quit sequence holds the window about a second: say why, and show it is busy.
    main_->showClosing();
    // Override cursors stack, so a pause during the shutdown can set and restore its own without
    // removing this one.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The display closes inside the meeting, so the records keep its end.
    display_->end();
    core_->shutDown();
    QGuiApplication::restoreOverrideCursor();
    // Sent last, because a receiver may end the program.
    emit finished();
}

}  // namespace tavenra::app

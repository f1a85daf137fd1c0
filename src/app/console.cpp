#include "app/console.h"

#include "app/instancelock.h"
#include "base/guard.h"
#include "link/portlist.h"
#include "ui/camerapage.h"
#include "ui/conferencepage.h"
#include "ui/messageboxnotifier.h"
#include "ui/participantpage.h"
#include "ui/recordswindow.h"
#include "ui/tform13.h"
#include "ui/tform16.h"
#include "ui/tform17.h"
#include "ui/tfrmfenpeiaddr.h"
#include "ui/tfrmlistimport.h"
#include "ui/tfrmmain.h"
#include "ui/tfrmqiandao.h"
#include "ui/tfrmrules.h"
#include "ui/tfrmshenfenset.h"
#include "ui/tfrmudpconect.h"
#include "ui/tfrnmodelset.h"
#include "ui/twelcome.h"
#include "ui/votingpage.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

namespace tavenra::app {

Console::Console(ConsoleOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)),
      realTime_(options_.time ? nullptr : std::make_unique<RealTime>()),
      busyTime_(options_.time ? *options_.time : *realTime_), time_(busyTime_)
{
    if (options_.notifier) {
        notifier_ = options_.notifier;
    } else {
        boxes_ = std::make_unique<ui::MessageBoxNotifier>();
        notifier_ = boxes_.get();
    }
    core::CoreOptions coreOptions;
    coreOptions.appDir = programFolder(options_.appDir);
    coreOptions.serialPorts =
        options_.serialPortsGiven ? options_.serialPorts : link::serialSearchList();
    core_ = std::make_unique<core::Core>(std::move(coreOptions), serial_, udp_, *notifier_, time_);
    if (boxes_)
        boxes_->setLanguage(core_->language());
    loadQtTranslations();
}

Console::~Console() = default;

void Console::loadQtTranslations()
{
    // Qt speaks English by itself. Without Debian's translations the standard buttons stay
    // English, which is no reason to stop the console.
    if (core_->language().english())
        return;
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(QStringLiteral("qtbase_zh_CN"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(texts.get()))
        qtTexts_ = std::move(texts);
}

void Console::start()
{
    createMainWindow();
    createPages();
    createDialogs();
    wireConferencePage();

    const bool databaseOpened = core_->startUp();
    if (databaseOpened) {
        votingPage_->loadVoteTexts();
        if (core_->language().english())
            main_->englishPopupItems();
    }
    // The login opens once the loop runs.
    main_->Timer4->start();
    main_->show();
}

void Console::stopAsked()
{
    if (boxes_)
        boxes_->sendToStandardError();
    core_->stopSearching();
}

void Console::createMainWindow()
{
    const LanguageState &language = core_->language();
    main_ = std::make_unique<ui::TfrmMain>(language);
    main_->PageControl1->setCurrentIndex(0);
    main_->SelectLanguage();
    connect(main_.get(), &ui::TfrmMain::FormClose, this, &Console::FormClose);
    connect(main_->Timer4, &QTimer::timeout, this, &Console::Timer4Timer);
    connect(&core_->link(), &link::Link::frameSent, main_.get(),
            [this](const QString &text) { main_->setPanel1(text); });
    connect(core_.get(), &core::Core::linkStatus, main_.get(), &ui::TfrmMain::setPanel0);
    // A pulled adapter: say so where the link status is shown; sends are dropped from here on.
    connect(&serial_, &link::SerialTransport::portLost, main_.get(), [this](const QString &device) {
        main_->setPanel0(
            core_->language().text("串口连接已断开：%1", "Serial link lost: %1").arg(device));
    });
    connect(&core_->speechMode(), &conference::SpeechMode::statusText, main_.get(),
            [this](const QString &text) { main_->setPanel1(text, true); });
    connectGuarded(main_.get(), &ui::TfrmMain::languageChosen, this, notifier_,
                   [this](bool english) { core_->chooseLanguage(english); });

    // The splash shows while Core waits and searches.
    connect(core_.get(), &core::Core::searchStarting, this, [this] {
        splash_ = std::make_unique<ui::TWelCome>(core_->language());
        splash_->showNow();
    });
    connect(core_.get(), &core::Core::searchFinished, this, [this] { splash_.reset(); });
}

void Console::createPages()
{
    const LanguageState &language = core_->language();
    conferencePage_ = new ui::ConferencePage(language, core_->AppDir(), core_->micPanel(),
                                             core_->speakingTime(), *notifier_);
    main_->setPageContent(0, conferencePage_);
    participantPage_ = new ui::ParticipantPage(language, core_->participantDb(), *notifier_);
    main_->setPageContent(1, participantPage_);
    cameraPage_ = new ui::CameraPage(language, core_->camera(), core_->matrix(), *notifier_);
    main_->setPageContent(2, cameraPage_);
    connect(main_->PageControl1, &QTabWidget::currentChanged, cameraPage_,
            &ui::CameraPage::PageControl1Change);
    votingPage_ = new ui::VotingPage(language, core_->vote(), core_->results(), *notifier_);
    votingPage_->setSettings(core_->sysIni());
    votingPage_->setMeetingTitle(core_->sysIni().title());
    votingPage_->clearLines();
    main_->setPageContent(3, votingPage_);
}

void Console::createDialogs()
{
    const LanguageState &language = core_->language();
    modelSet_ = std::make_unique<ui::TfrnModelSet>(language, core_->speechMode(), *notifier_);
    fenPeiAddr_ = std::make_unique<ui::TfrmFenPeiAddr>(language, core_->numbering(), *notifier_);
    form13_ = std::make_unique<ui::TForm13>(language, core_->login(), *notifier_);
    connect(form13_.get(), &ui::TForm13::loggedIn, main_.get(), [this] {
        main_->PageControl1->setVisible(true);
        main_->PageControl1->setCurrentIndex(0);
        // The meeting, and its records, run from here to the shutdown.
        core_->beginMeeting();
    });
    udpConect_ = std::make_unique<ui::TfrmUDPconect>(language, core_->sysIni(), core_->network(),
                                                     *notifier_);
    connect(core_.get(), &core::Core::networkAddressReceived, udpConect_.get(),
            &ui::TfrmUDPconect::showAddress);
    shenfenset_ = std::make_unique<ui::Tfrmshenfenset>(language, core_->link(), *notifier_);
    form16_ = std::make_unique<ui::TForm16>(language);
    form16_->attach(core_->vote(), *votingPage_);
    connect(&core_->speechMode(), &conference::SpeechMode::projectionPrompt, form16_.get(),
            &ui::TForm16::setLabel1Text);
    form17_ = std::make_unique<ui::TForm17>(language, core_->login(), *notifier_);
    qianDao_ = std::make_unique<ui::TfrmQianDao>(language);
    qianDao_->attach(core_->signIn(), *notifier_);
    votingPage_->setSignInWindow(qianDao_.get());
    // Not one of the designed windows: made after them, so their order stands.
    records_ = std::make_unique<ui::RecordsWindow>(language, core_->records(), *notifier_);
    rules_ = std::make_unique<ui::TfrmRules>(language, core_->ruleBook(), core_->vote(),
                                             core_->speakingTime(), core_->sysIni(), *notifier_);
    votingPage_->setRulesWindow(rules_.get());
    listImport_ =
        std::make_unique<ui::TfrmListImport>(language, core_->participantDb(), *notifier_);
    participantPage_->setImportWindow(listImport_.get());
}

void Console::wireConferencePage()
{
    auto *page = conferencePage_;
    conference::UnitCheck *check = &core_->unitCheck();
    connectGuarded(page, &ui::ConferencePage::Button4Click, this, notifier_,
                   [check] { check->startOrStop(); });
    connect(check, &conference::UnitCheck::button4CaptionChanged, page->Button4,
            &QPushButton::setText);
    connect(check, &conference::UnitCheck::progressChanged, page->ProgressBar1,
            &QProgressBar::setValue);
    connectGuarded(page, &ui::ConferencePage::Button5Click, this, notifier_,
                   [this] { core_->numbering().autoNumber(); });
    const auto showDialog = [this, page](auto signal, QWidget *dialog) {
        connect(page, signal, dialog, [dialog] {
            dialog->show();
            dialog->raise();
        });
    };
    showDialog(&ui::ConferencePage::Button6Click, fenPeiAddr_.get());
    showDialog(&ui::ConferencePage::Button9Click, modelSet_.get());
    showDialog(&ui::ConferencePage::Button19Click, form17_.get());
    connect(page, &ui::ConferencePage::Button11Click, this,
            [this] { shenfenset_->showIdentity(); });
    connect(page, &ui::ConferencePage::Button18Click, this, [this] { udpConect_->open(); });
    connect(page, &ui::ConferencePage::SpeechTimeButtonClick, this,
            [this] { rules_->showPage(ui::TfrmRules::SpeechPage); });
    connect(page, &ui::ConferencePage::Button25Click, this,
            [this] { main_->popUpLanguageMenu(conferencePage_->Button25->pos()); });
    showDialog(&ui::ConferencePage::RecordsButtonClick, records_.get());
}

void Console::Timer4Timer()
{
    main_->Timer4->stop();
    form13_->showLogin();
}

void Console::FormClose()
{
    // The quit sequence holds the window about a second: say why, and show it is busy.
    main_->showClosing();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    core_->shutDown();
    QGuiApplication::restoreOverrideCursor();
    emit finished();
}

}  // namespace tavenra::app

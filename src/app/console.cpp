#include "app/console.h"

#include "app/guard.h"
#include "app/micol.h"
#include "link/delay.h"
#include "link/messages.h"
#include "link/portlist.h"
#include "link/portsearch.h"
#include "participants/login.h"
#include "settings/datetime.h"
#include "settings/language.h"
#include "ui/camerapage.h"
#include "ui/conferencepage.h"
#include "ui/messageboxnotifier.h"
#include "ui/participantpage.h"
#include "ui/tform13.h"
#include "ui/tform16.h"
#include "ui/tform17.h"
#include "ui/tfrmfenpeiaddr.h"
#include "ui/tfrmmain.h"
#include "ui/tfrmqiandao.h"
#include "ui/tfrmshenfenset.h"
#include "ui/tfrmudpconect.h"
#include "ui/tfrnmodelset.h"
#include "ui/twelcome.h"
#include "ui/votingpage.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace tavenra::app {

namespace {

QString programFolder(const QString &given)
{
    QString dir = given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace

Console::Console(ConsoleOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options))
{
    if (options_.notifier) {
        notifier_ = options_.notifier;
    } else {
        boxes_ = std::make_unique<ui::MessageBoxNotifier>();
        notifier_ = boxes_.get();
    }
    dispatcher_ = std::make_unique<link::Dispatcher>(state_, *this, *notifier_);
    link_ = std::make_unique<link::Link>(state_, serial_, udp_, *dispatcher_, *notifier_);
    micPanel_ = std::make_unique<conference::MicPanel>(state_, *link_);
    speechMode_ = std::make_unique<conference::SpeechMode>(state_, *link_);
    numbering_ = std::make_unique<conference::Numbering>(*link_);
    db_ = std::make_unique<participants::ParticipantDb>(state_);
    unitCheck_ = std::make_unique<conference::UnitCheck>(state_, *link_, *micPanel_, *db_, *notifier_);
    vote_ = std::make_unique<voting::VoteProcedure>(state_, *link_, *micPanel_, *notifier_);
    results_ = std::make_unique<voting::Results>(state_, *link_, *notifier_);
    signIn_ = std::make_unique<voting::SignIn>(state_, *link_, *micPanel_);
}

Console::~Console() = default;

void Console::start()
{
    // 1. The main window; its creation runs the start-up sequence.
    main_ = std::make_unique<ui::TfrmMain>(state_);
    connect(main_.get(), &ui::TfrmMain::FormClose, this, &Console::FormClose);
    connect(main_->Timer4, &QTimer::timeout, this, &Console::Timer4Timer);
    connect(main_->Timer1, &QTimer::timeout, speechMode_.get(),
            [this] { speechMode_->Timer1Timer(); });
    connect(link_.get(), &link::Link::frameSent, main_.get(),
            [this](const QString &text) { main_->setPanel1(text); });
    connect(dispatcher_.get(), &link::Dispatcher::linkStatus, main_.get(), &ui::TfrmMain::setPanel0);
    // A pulled adapter: say so where the link status is shown; sends are dropped from here on.
    connect(&serial_, &link::SerialTransport::portLost, main_.get(), [this](const QString &device) {
        main_->setPanel0(state_.text("串口连接已断开：%1", "Serial link lost: %1").arg(device));
    });
    connect(speechMode_.get(), &conference::SpeechMode::statusText, main_.get(),
            [this](const QString &text) { main_->setPanel1(text, true); });
    connect(main_.get(), &ui::TfrmMain::languageChosen, this, [this](bool english) {
        guarded(*notifier_, [&] { settings::chooseLanguage(state_, *sysIni_, *notifier_, english); });
    });
    FormCreate();

    // 2..9. The other windows, each once.
    modelSet_ = std::make_unique<ui::TfrnModelSet>(state_, *speechMode_, *notifier_);
    fenPeiAddr_ = std::make_unique<ui::TfrmFenPeiAddr>(state_, *numbering_, *notifier_);
    form13_ = std::make_unique<ui::TForm13>(state_, *notifier_);
    connect(form13_.get(), &ui::TForm13::loggedIn, main_.get(), [this] {
        main_->PageControl1->setVisible(true);
        main_->PageControl1->setCurrentIndex(0);
    });
    network_ = std::make_unique<link::NetworkConnect>(state_, *sysIni_, *link_);
    udpConect_ = std::make_unique<ui::TfrmUDPconect>(state_, *sysIni_, *network_, *notifier_);
    shenfenset_ = std::make_unique<ui::Tfrmshenfenset>(state_, *link_, *notifier_);
    form16_ = std::make_unique<ui::TForm16>(state_);
    form16_->attach(*vote_, *votingPage_);
    connect(speechMode_.get(), &conference::SpeechMode::projectionPrompt, form16_.get(),
            &ui::TForm16::setLabel1Text);
    // The projection window's creation arms the login: it opens once the loop runs.
    main_->Timer4->start();
    form17_ = std::make_unique<ui::TForm17>(state_, *sysIni_, *notifier_);
    qianDao_ = std::make_unique<ui::TfrmQianDao>(state_);
    qianDao_->attach(*signIn_, *notifier_);
    votingPage_->setSignInWindow(qianDao_.get());

    wireConferencePage();
    main_->show();
}

void Console::wireConferencePage()
{
    auto *page = conferencePage_;
    connect(page, &ui::ConferencePage::Button4Click, this, [this] { unitCheck_->startOrStop(); });
    connect(unitCheck_.get(), &conference::UnitCheck::button4CaptionChanged, page->Button4,
            &QPushButton::setText);
    connect(unitCheck_.get(), &conference::UnitCheck::progressChanged, page->ProgressBar1,
            &QProgressBar::setValue);
    connect(page, &ui::ConferencePage::Button11Click, this, [this] { shenfenset_->showIdentity(); });
    connect(page, &ui::ConferencePage::Button5Click, this,
            [this] { guarded(*notifier_, [&] { numbering_->autoNumber(); }); });
    connect(page, &ui::ConferencePage::Button6Click, this, [this] {
        fenPeiAddr_->show();
        fenPeiAddr_->raise();
    });
    connect(page, &ui::ConferencePage::Button9Click, this, [this] {
        modelSet_->show();
        modelSet_->raise();
    });
    connect(page, &ui::ConferencePage::Button18Click, this, [this] { udpConect_->open(); });
    connect(page, &ui::ConferencePage::Button19Click, this, [this] {
        form17_->show();
        form17_->raise();
    });
    connect(page, &ui::ConferencePage::Button25Click, this, [this] {
        const QWidget *b = conferencePage_->Button25;
        main_->popUpLanguageMenu(b->pos());
    });
}

void Console::FormCreate()
{
    state_.LinkageEnabled = 1;
    main_->PageControl1->setCurrentIndex(0);
    settings::SetDateFormat();
    state_.CheckMode = 0;
    state_.NetMode = 0;
    state_.MatrixInput = 0;
    state_.MatrixOutput = 0;

    state_.AppDir = programFolder(options_.appDir);
    sysIni_ = std::make_unique<settings::SysIni>(state_.AppDir, state_);
    state_.UseEnglish = quint8(sysIni_->language() & 0xFF);
    state_.StoredPassword = participants::loadStoredPassword(*sysIni_, state_.AppDir);

    state_.DeviceConnected = 0;
    state_.FirstConnectPending = -1;
    serial_.disableSoftwareFlowControl();
    main_->SelectLanguage();
    conferencePage_ = new ui::ConferencePage(state_, *micPanel_, *notifier_);
    main_->setPageContent(0, conferencePage_);
    main_->setPageContent(1, new ui::ParticipantPage(*db_, *notifier_));
    cameraPage_ = new ui::CameraPage(state_, *link_, *notifier_);
    main_->setPageContent(2, cameraPage_);
    connect(main_->PageControl1, &QTabWidget::currentChanged, cameraPage_,
            &ui::CameraPage::PageControl1Change);
    connect(speechMode_.get(), &conference::SpeechMode::readTimedOut, cameraPage_,
            &ui::CameraPage::readTimedOut);
    votingPage_ = new ui::VotingPage(state_, *vote_, *results_, *notifier_);
    main_->setPageContent(3, votingPage_);
    votingPage_->setMeetingTitle(sysIni_->title());
    votingPage_->clearLines();
    state_.UnitState.fill(0);

    {
        ui::TWelCome splash(state_);
        splash.showNow();
        link::plainPause(3000);
        if (state_.DeviceConnected == 0) {
            const QStringList ports =
                options_.serialPortsGiven ? options_.serialPorts : link::serialSearchList();
            link::PortSearch(state_, serial_, *link_, ports).check_Connect_comport();
        }
    }

    if (state_.DeviceConnected == 0) {
        const QString failure = state_.text("软件与设备连接失败！", "Connect failure！");
        main_->setPanel0(failure);
        notifier_->information(failure);
    }

    restorePanel();
    // A database that cannot be opened has been reported; the vote texts and the language
    // popup are then left as they are.
    if (!unitCheck_->restoreAtStartUp()) {
        main_->Timer1->start();
        return;
    }
    votingPage_->loadVoteTexts(*sysIni_);
    if (state_.UseEnglish == 1)
        main_->englishPopupItems();

    main_->Timer1->start();
}

void Console::restorePanel()
{
    const QString stored = sysIni_->micOL();
    if (stored == QLatin1String("0"))
        return;
    state_.MicCount = 0;
    for (quint8 address : micOLAddresses(stored)) {
        micPanel_->MicOL_Creatbt(address);
        state_.UnitState[address] = 1;
        state_.MicOLList += QString::number(address) + QLatin1Char(',');
        ++state_.MicCount;
    }
}

void Console::Timer4Timer()
{
    main_->Timer4->stop();
    form13_->showLogin();
}

void Console::FormClose()
{
    // A settings file that cannot be written must not keep the central unit in session mode:
    // the failure is shown, and the quit sequence still goes out.
    // A participant row still being edited is kept, not lost with the window.
    guarded(*notifier_, [&] { db_->model()->submitRow(); });
    guarded(*notifier_, [&] { sysIni_->setMicOL(micOLText(state_.UnitState)); });
    guarded(*notifier_, [&] { sofrware_Q(); });
    serial_.close();
    emit finished();
}

void Console::sofrware_Q()
{
    link_->sendFrame(link::msg::quitStop());
    link::plainPause(300);
    link_->sendFrame(link::msg::quitStop());
    link::plainPause(300);
    link_->sendFrame(link::msg::quitRelease());
    link::plainPause(300);
    link_->sendFrame(link::msg::quitRelease());
}

void Console::micStatusChanged(quint8 unit) { micPanel_->statusReport(unit); }

void Console::discoveryReply(quint8 unit, quint8 status, quint8 kind)
{
    unitCheck_->discoveryReply(unit, status, kind);
}

void Console::voteKey(quint8 unit, quint8 key) { vote_->voteKey(unit, key); }

void Console::signIn(quint8 unit) { signIn_->signIn(unit); }

void Console::matrixStatus(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4)
{
    if (cameraPage_)
        cameraPage_->matrixStatus(on, in1, in2, in3, in4);
}

void Console::speechModeReply(const QByteArray &block) { speechMode_->answer(block); }

void Console::networkAddress(quint8 a, quint8 b, quint8 c, quint8 d)
{
    if (udpConect_)
        udpConect_->showAddress(a, b, c, d);
}

}  // namespace tavenra::app

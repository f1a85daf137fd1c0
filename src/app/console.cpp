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
    core_ = std::make_unique<Core>(serial_, udp_, *notifier_);
}

Console::~Console() = default;

void Console::start()
{
    SharedState &state = core_->state();

    // 1. The main window; its creation runs the start-up sequence.
    main_ = std::make_unique<ui::TfrmMain>(state);
    connect(main_.get(), &ui::TfrmMain::FormClose, this, &Console::FormClose);
    connect(main_->Timer4, &QTimer::timeout, this, &Console::Timer4Timer);
    connect(main_->Timer1, &QTimer::timeout, &core_->speechMode(),
            &conference::SpeechMode::Timer1Timer);
    connect(&core_->link(), &link::Link::frameSent, main_.get(),
            [this](const QString &text) { main_->setPanel1(text); });
    connect(&core_->dispatcher(), &link::Dispatcher::linkStatus, main_.get(),
            &ui::TfrmMain::setPanel0);
    // A pulled adapter: say so where the link status is shown; sends are dropped from here on.
    connect(&serial_, &link::SerialTransport::portLost, main_.get(), [this](const QString &device) {
        main_->setPanel0(
            core_->state().text("串口连接已断开：%1", "Serial link lost: %1").arg(device));
    });
    connect(&core_->speechMode(), &conference::SpeechMode::statusText, main_.get(),
            [this](const QString &text) { main_->setPanel1(text, true); });
    connect(main_.get(), &ui::TfrmMain::languageChosen, this, [this](bool english) {
        guarded(*notifier_, [&] {
            settings::chooseLanguage(core_->state(), core_->sysIni(), *notifier_, english);
        });
    });
    FormCreate();

    // 2..9. The other windows, each once.
    modelSet_ = std::make_unique<ui::TfrnModelSet>(state, core_->speechMode(), *notifier_);
    fenPeiAddr_ = std::make_unique<ui::TfrmFenPeiAddr>(state, core_->numbering(), *notifier_);
    form13_ = std::make_unique<ui::TForm13>(state, *notifier_);
    connect(form13_.get(), &ui::TForm13::loggedIn, main_.get(), [this] {
        main_->PageControl1->setVisible(true);
        main_->PageControl1->setCurrentIndex(0);
    });
    udpConect_ =
        std::make_unique<ui::TfrmUDPconect>(state, core_->sysIni(), core_->network(), *notifier_);
    connect(core_.get(), &Core::networkAddressReceived, udpConect_.get(),
            &ui::TfrmUDPconect::showAddress);
    shenfenset_ = std::make_unique<ui::Tfrmshenfenset>(state, core_->link(), *notifier_);
    form16_ = std::make_unique<ui::TForm16>(state);
    form16_->attach(core_->vote(), *votingPage_);
    connect(&core_->speechMode(), &conference::SpeechMode::projectionPrompt, form16_.get(),
            &ui::TForm16::setLabel1Text);
    // The projection window's creation arms the login: it opens once the loop runs.
    main_->Timer4->start();
    form17_ = std::make_unique<ui::TForm17>(state, core_->sysIni(), *notifier_);
    qianDao_ = std::make_unique<ui::TfrmQianDao>(state);
    qianDao_->attach(core_->signIn(), *notifier_);
    votingPage_->setSignInWindow(qianDao_.get());

    wireConferencePage();
    main_->show();
}

void Console::createPages()
{
    SharedState &state = core_->state();
    conferencePage_ = new ui::ConferencePage(state, core_->micPanel(), *notifier_);
    main_->setPageContent(0, conferencePage_);
    main_->setPageContent(1, new ui::ParticipantPage(core_->participantDb(), *notifier_));
    cameraPage_ = new ui::CameraPage(state, core_->link(), *notifier_);
    main_->setPageContent(2, cameraPage_);
    connect(main_->PageControl1, &QTabWidget::currentChanged, cameraPage_,
            &ui::CameraPage::PageControl1Change);
    connect(&core_->speechMode(), &conference::SpeechMode::readTimedOut, cameraPage_,
            &ui::CameraPage::readTimedOut);
    connect(core_.get(), &Core::matrixStatusReceived, cameraPage_, &ui::CameraPage::matrixStatus);
    votingPage_ = new ui::VotingPage(state, core_->vote(), core_->results(), *notifier_);
    votingPage_->setSettings(core_->sysIni());
    main_->setPageContent(3, votingPage_);
}

void Console::wireConferencePage()
{
    auto *page = conferencePage_;
    conference::UnitCheck *check = &core_->unitCheck();
    connect(page, &ui::ConferencePage::Button4Click, check, &conference::UnitCheck::startOrStop);
    connect(check, &conference::UnitCheck::button4CaptionChanged, page->Button4,
            &QPushButton::setText);
    connect(check, &conference::UnitCheck::progressChanged, page->ProgressBar1,
            &QProgressBar::setValue);
    connect(page, &ui::ConferencePage::Button5Click, this,
            [this] { guarded(*notifier_, [&] { core_->numbering().autoNumber(); }); });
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
    connect(page, &ui::ConferencePage::Button25Click, this,
            [this] { main_->popUpLanguageMenu(conferencePage_->Button25->pos()); });
}

void Console::FormCreate()
{
    SharedState &state = core_->state();
    state.LinkageEnabled = 1;
    main_->PageControl1->setCurrentIndex(0);
    settings::SetDateFormat();
    state.CheckMode = 0;
    state.NetMode = 0;
    state.MatrixInput = 0;
    state.MatrixOutput = 0;

    core_->openSettings(programFolder(options_.appDir));
    settings::SysIni &sysIni = core_->sysIni();
    state.UseEnglish = quint8(sysIni.language() & 0xFF);
    state.StoredPassword = participants::loadStoredPassword(sysIni, state.AppDir);

    state.DeviceConnected = 0;
    state.FirstConnectPending = -1;
    serial_.disableSoftwareFlowControl();
    main_->SelectLanguage();
    createPages();
    votingPage_->setMeetingTitle(sysIni.title());
    votingPage_->clearLines();
    state.UnitState.fill(0);

    {
        ui::TWelCome splash(state);
        splash.showNow();
        link::plainPause(3000);
        if (state.DeviceConnected == 0) {
            const QStringList ports =
                options_.serialPortsGiven ? options_.serialPorts : link::serialSearchList();
            link::PortSearch(state, serial_, core_->link(), ports).check_Connect_comport();
        }
    }

    if (state.DeviceConnected == 0) {
        const QString failure = state.text("软件与设备连接失败！", "Connect failure！");
        main_->setPanel0(failure);
        notifier_->information(failure);
    }

    restorePanel();
    main_->Timer1->start();
    // A database that cannot be opened has been reported; the vote texts and the language
    // popup are then left as they are.
    if (!core_->unitCheck().restoreAtStartUp())
        return;
    votingPage_->loadVoteTexts();
    if (state.UseEnglish == 1)
        main_->englishPopupItems();
}

void Console::restorePanel()
{
    SharedState &state = core_->state();
    const QString stored = core_->sysIni().micOL();
    if (stored == QLatin1String("0"))
        return;
    state.MicCount = 0;
    for (quint8 address : micOLAddresses(stored)) {
        core_->micPanel().MicOL_Creatbt(address);
        state.UnitState[address] = 1;
        state.MicOLList += QString::number(address) + QLatin1Char(',');
        ++state.MicCount;
    }
}

void Console::Timer4Timer()
{
    main_->Timer4->stop();
    form13_->showLogin();
}

void Console::FormClose()
{
    core_->stopActivity();
    // A participant row still being edited is kept, not lost with the window.
    guarded(*notifier_, [&] { core_->participantDb().model()->submitRow(); });
    // A settings file that cannot be written must not keep the central unit in session mode:
    // the failure is shown, and the quit sequence still goes out.
    guarded(*notifier_, [&] { core_->sysIni().setMicOL(micOLText(core_->state().UnitState)); });
    guarded(*notifier_, [&] { sofrware_Q(); });
    core_->link().shutDown();
    serial_.close();
    emit finished();
}

void Console::sofrware_Q()
{
    link::Link &link = core_->link();
    link.sendFrame(link::msg::quitStop());
    link::plainPause(300);
    link.sendFrame(link::msg::quitStop());
    link::plainPause(300);
    link.sendFrame(link::msg::quitRelease());
    link::plainPause(300);
    link.sendFrame(link::msg::quitRelease());
}

}  // namespace tavenra::app

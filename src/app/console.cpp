#include "app/console.h"

#include "app/guard.h"
#include "app/micol.h"
#include "link/delay.h"
#include "link/messages.h"
#include "link/portlist.h"
#include "link/portsearch.h"
#include "ui/messageboxnotifier.h"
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

#include <QCoreApplication>
#include <QDir>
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
}

Console::~Console() = default;

void Console::start()
{
    // 1. The main window; its creation runs the start-up sequence.
    main_ = std::make_unique<ui::TfrmMain>(state_);
    connect(main_.get(), &ui::TfrmMain::FormClose, this, &Console::FormClose);
    connect(main_->Timer4, &QTimer::timeout, this, &Console::Timer4Timer);
    connect(link_.get(), &link::Link::frameSent, main_.get(),
            [this](const QString &text) { main_->setPanel1(text); });
    connect(dispatcher_.get(), &link::Dispatcher::linkStatus, main_.get(), &ui::TfrmMain::setPanel0);
    FormCreate();

    // 2..9. The other windows, each once.
    modelSet_ = std::make_unique<ui::TfrnModelSet>(state_);
    fenPeiAddr_ = std::make_unique<ui::TfrmFenPeiAddr>(state_);
    form13_ = std::make_unique<ui::TForm13>(state_);
    udpConect_ = std::make_unique<ui::TfrmUDPconect>(state_);
    shenfenset_ = std::make_unique<ui::Tfrmshenfenset>(state_);
    form16_ = std::make_unique<ui::TForm16>(state_);
    // The projection window's creation arms the login: it opens once the loop runs.
    main_->Timer4->start();
    form17_ = std::make_unique<ui::TForm17>(state_);
    qianDao_ = std::make_unique<ui::TfrmQianDao>(state_);

    main_->show();
}

void Console::FormCreate()
{
    state_.LinkageEnabled = 1;
    main_->PageControl1->setCurrentIndex(0);
    state_.CheckMode = 0;
    state_.NetMode = 0;
    state_.MatrixInput = 0;
    state_.MatrixOutput = 0;

    state_.AppDir = programFolder(options_.appDir);
    sysIni_ = std::make_unique<settings::SysIni>(state_.AppDir, state_);
    state_.UseEnglish = quint8(sysIni_->language() & 0xFF);
    state_.StoredPassword = sysIni_->password().trimmed();

    state_.DeviceConnected = 0;
    state_.FirstConnectPending = -1;
    serial_.disableSoftwareFlowControl();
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

    main_->Timer1->start();
}

void Console::Timer4Timer()
{
    main_->Timer4->stop();
    form13_->setWindowModality(Qt::ApplicationModal);
    form13_->show();
    form13_->raise();
    form13_->activateWindow();
}

void Console::FormClose()
{
    // A settings file that cannot be written must not keep the central unit in session mode:
    // the failure is shown, and the quit sequence still goes out.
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

}  // namespace tavenra::app

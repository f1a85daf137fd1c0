#pragma once

#include "app/core.h"
#include "app/notifier.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace tavenra::ui {
class CameraPage;
class ConferencePage;
class MessageBoxNotifier;
class TfrmMain;
class TfrnModelSet;
class TfrmFenPeiAddr;
class TForm13;
class TfrmUDPconect;
class Tfrmshenfenset;
class TForm16;
class TForm17;
class TfrmQianDao;
class VotingPage;
}  // namespace tavenra::ui

namespace tavenra::app {

struct ConsoleOptions {
    QString appDir;                 // empty: the program's folder
    QStringList serialPorts;        // the COM1..COM24 search list
    bool serialPortsGiven = false;  // false: TAVENRA_SERIAL_PORTS or the machine's devices
    Notifier *notifier = nullptr;   // null: message boxes
};

// The composition root: the real transports, the windowless Core, and every window
// created once, in order. Runs the start-up sequence and, when the main window closes, the
// shutdown sequence.
class Console : public QObject {
    Q_OBJECT
public:
    explicit Console(ConsoleOptions options, QObject *parent = nullptr);
    ~Console() override;

    // Creates the windows (the main window's creation runs the start-up sequence) and shows
    // the main window. Returns when the search is over; the event loop does the rest.
    void start();

    Core &core() { return *core_; }
    SharedState &state() { return core_->state(); }
    settings::SysIni &sysIni() { return core_->sysIni(); }
    link::Link &link() { return core_->link(); }
    link::SerialTransport &serial() { return serial_; }
    link::UdpTransport &udp() { return udp_; }
    Notifier &notifier() { return *notifier_; }
    conference::MicPanel &micPanel() { return core_->micPanel(); }
    conference::SpeechMode &speechMode() { return core_->speechMode(); }
    conference::UnitCheck &unitCheck() { return core_->unitCheck(); }
    participants::ParticipantDb &participantDb() { return core_->participantDb(); }
    voting::VoteProcedure &vote() { return core_->vote(); }

    ui::TfrmMain *mainWindow() { return main_.get(); }
    ui::ConferencePage *conferencePage() { return conferencePage_; }
    ui::CameraPage *cameraPage() { return cameraPage_; }
    ui::VotingPage *votingPage() { return votingPage_; }
    ui::TfrnModelSet *speechModeDialog() { return modelSet_.get(); }
    ui::TfrmFenPeiAddr *numberingDialog() { return fenPeiAddr_.get(); }
    ui::TForm13 *loginDialog() { return form13_.get(); }
    ui::TfrmUDPconect *networkDialog() { return udpConect_.get(); }
    ui::Tfrmshenfenset *identityDialog() { return shenfenset_.get(); }
    ui::TForm16 *projection() { return form16_.get(); }
    ui::TForm17 *passwordDialog() { return form17_.get(); }
    ui::TfrmQianDao *signInDialog() { return qianDao_.get(); }

signals:
    // The shutdown sequence has run; the program may end.
    void finished();

private:
    void FormCreate();
    void createPages();
    void restorePanel();
    void FormClose();
    void sofrware_Q();
    void Timer4Timer();
    void wireConferencePage();

    ConsoleOptions options_;
    std::unique_ptr<ui::MessageBoxNotifier> boxes_;
    Notifier *notifier_ = nullptr;
    link::QtSerialTransport serial_;
    link::QtUdpTransport udp_;
    std::unique_ptr<Core> core_;

    std::unique_ptr<ui::TfrmMain> main_;
    // The pages are owned by the main window.
    ui::ConferencePage *conferencePage_ = nullptr;
    ui::CameraPage *cameraPage_ = nullptr;
    ui::VotingPage *votingPage_ = nullptr;
    std::unique_ptr<ui::TfrnModelSet> modelSet_;
    std::unique_ptr<ui::TfrmFenPeiAddr> fenPeiAddr_;
    std::unique_ptr<ui::TForm13> form13_;
    std::unique_ptr<ui::TfrmUDPconect> udpConect_;
    std::unique_ptr<ui::Tfrmshenfenset> shenfenset_;
    std::unique_ptr<ui::TForm16> form16_;
    std::unique_ptr<ui::TForm17> form17_;
    std::unique_ptr<ui::TfrmQianDao> qianDao_;
};

}  // namespace tavenra::app

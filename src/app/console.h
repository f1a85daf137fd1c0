#pragma once

#include "app/notifier.h"
#include "app/state.h"
#include "conference/micpanel.h"
#include "conference/numbering.h"
#include "conference/speechmode.h"
#include "conference/unitcheck.h"
#include "link/dispatcher.h"
#include "link/link.h"
#include "link/networkconnect.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"
#include "participants/participantdb.h"
#include "settings/sysini.h"
#include "voting/results.h"
#include "voting/signin.h"
#include "voting/vote.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace tavenra::ui {
class CameraPage;
class ConferencePage;
class VotingPage;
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
}  // namespace tavenra::ui

namespace tavenra::app {

struct ConsoleOptions {
    QString appDir;                   // empty: the program's folder
    QStringList serialPorts;          // the COM1..COM24 search list
    bool serialPortsGiven = false;    // false: TAVENRA_SERIAL_PORTS or the machine's devices
    Notifier *notifier = nullptr;     // null: message boxes
};

// The composition root: creates the state, the link, the subsystems and every window once,
// in order, runs the start-up sequence and, when the main window closes, the shutdown
// sequence. Received blocks reach the subsystems through its ReceiveHandler side.
class Console : public QObject, public link::ReceiveHandler {
    Q_OBJECT
public:
    explicit Console(ConsoleOptions options, QObject *parent = nullptr);
    ~Console() override;

    // Creates the windows (the main window's creation runs the start-up sequence) and shows
    // the main window. Returns when the search is over; the event loop does the rest.
    void start();

    SharedState &state() { return state_; }
    settings::SysIni &sysIni() { return *sysIni_; }
    link::Link &link() { return *link_; }
    link::SerialTransport &serial() { return serial_; }
    link::UdpTransport &udp() { return udp_; }
    Notifier &notifier() { return *notifier_; }
    conference::MicPanel &micPanel() { return *micPanel_; }
    conference::SpeechMode &speechMode() { return *speechMode_; }
    conference::UnitCheck &unitCheck() { return *unitCheck_; }
    participants::ParticipantDb &participantDb() { return *db_; }
    voting::VoteProcedure &vote() { return *vote_; }
    voting::Results &results() { return *results_; }
    voting::SignIn &signInProcedure() { return *signIn_; }

    ui::TfrmMain *mainWindow() { return main_.get(); }
    ui::ConferencePage *conferencePage() { return conferencePage_; }
    ui::CameraPage *cameraPage() { return cameraPage_; }
    ui::VotingPage *votingPage() { return votingPage_; }
    ui::TForm16 *projection() { return form16_.get(); }
    ui::TfrmQianDao *signInDialog() { return qianDao_.get(); }
    ui::TfrnModelSet *speechModeDialog() { return modelSet_.get(); }
    ui::TfrmFenPeiAddr *numberingDialog() { return fenPeiAddr_.get(); }
    ui::TForm13 *loginDialog() { return form13_.get(); }
    ui::TfrmUDPconect *networkDialog() { return udpConect_.get(); }
    ui::TForm17 *passwordDialog() { return form17_.get(); }
    ui::Tfrmshenfenset *identityDialog() { return shenfenset_.get(); }

    // ReceiveHandler: what the dispatcher routes to the subsystems.
    void micStatusChanged(quint8 unit) override;
    void discoveryReply(quint8 unit, quint8 status, quint8 kind) override;
    void voteKey(quint8 unit, quint8 key) override;
    void signIn(quint8 unit) override;
    void matrixStatus(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4) override;
    void speechModeReply(const QByteArray &block) override;
    void networkAddress(quint8 a, quint8 b, quint8 c, quint8 d) override;

signals:
    // The shutdown sequence has run; the program may end.
    void finished();

private:
    void FormCreate();
    void restorePanel();
    void FormClose();
    void sofrware_Q();
    void Timer4Timer();
    void wireConferencePage();

    ConsoleOptions options_;
    SharedState state_;
    std::unique_ptr<ui::MessageBoxNotifier> boxes_;
    Notifier *notifier_ = nullptr;
    std::unique_ptr<settings::SysIni> sysIni_;
    link::QtSerialTransport serial_;
    link::QtUdpTransport udp_;
    std::unique_ptr<link::Dispatcher> dispatcher_;
    std::unique_ptr<link::Link> link_;
    std::unique_ptr<link::NetworkConnect> network_;
    std::unique_ptr<conference::MicPanel> micPanel_;
    std::unique_ptr<conference::SpeechMode> speechMode_;
    std::unique_ptr<conference::Numbering> numbering_;
    std::unique_ptr<participants::ParticipantDb> db_;
    std::unique_ptr<conference::UnitCheck> unitCheck_;
    std::unique_ptr<voting::VoteProcedure> vote_;
    std::unique_ptr<voting::Results> results_;
    std::unique_ptr<voting::SignIn> signIn_;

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

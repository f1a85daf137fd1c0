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
#include "link/transport.h"
#include "participants/participantdb.h"
#include "settings/sysini.h"
#include "voting/results.h"
#include "voting/signin.h"
#include "voting/vote.h"

#include <QObject>

#include <memory>

namespace tavenra::app {

// Everything of the console that has no window: the shared state, the link with its
// dispatcher, and the subsystems the dispatcher routes received blocks to. The windows are
// put on top of it by Console; tests and the fuzzer drive it on its own.
class Core : public QObject, public link::ReceiveHandler {
    Q_OBJECT
public:
    Core(link::SerialTransport &serial, link::UdpTransport &udp, Notifier &notifier,
         QObject *parent = nullptr);
    ~Core() override;

    // AppDir and the settings file beside the program (start-up step 4).
    void openSettings(const QString &appDir);

    SharedState &state() { return state_; }
    link::Dispatcher &dispatcher() { return *dispatcher_; }
    link::Link &link() { return *link_; }
    conference::MicPanel &micPanel() { return *micPanel_; }
    conference::SpeechMode &speechMode() { return *speechMode_; }
    conference::Numbering &numbering() { return *numbering_; }
    conference::UnitCheck &unitCheck() { return *unitCheck_; }
    participants::ParticipantDb &participantDb() { return *db_; }
    voting::VoteProcedure &vote() { return *vote_; }
    voting::Results &results() { return *results_; }
    voting::SignIn &signIn() { return *signIn_; }
    // After openSettings.
    settings::SysIni &sysIni() { return *sysIni_; }
    link::NetworkConnect &network() { return *network_; }

    // The console is closing: the periodic sends stop (check, vote collection, sign-in
    // poll), before the quit sequence goes out.
    void stopActivity();

    // ReceiveHandler: where each routed block goes.
    void micStatusChanged(quint8 unit) override;
    void voteKey(quint8 unit, quint8 key) override;
    void signIn(quint8 unit) override;
    void discoveryReply(quint8 unit, quint8 status, quint8 kind) override;
    void speechModeReply(const QByteArray &block) override;
    void matrixStatus(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4) override;
    void networkAddress(quint8 a, quint8 b, quint8 c, quint8 d) override;

signals:
    // For the windows that show them: the network dialog and the camera page.
    void networkAddressReceived(quint8 a, quint8 b, quint8 c, quint8 d);
    void matrixStatusReceived(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4);

private:
    SharedState state_;
    Notifier &notifier_;
    std::unique_ptr<link::Dispatcher> dispatcher_;
    std::unique_ptr<link::Link> link_;
    std::unique_ptr<conference::MicPanel> micPanel_;
    std::unique_ptr<conference::SpeechMode> speechMode_;
    std::unique_ptr<conference::Numbering> numbering_;
    std::unique_ptr<participants::ParticipantDb> db_;
    std::unique_ptr<conference::UnitCheck> unitCheck_;
    std::unique_ptr<voting::VoteProcedure> vote_;
    std::unique_ptr<voting::Results> results_;
    std::unique_ptr<voting::SignIn> signIn_;
    std::unique_ptr<settings::SysIni> sysIni_;
    std::unique_ptr<link::NetworkConnect> network_;
};

}  // namespace tavenra::app

/*
 * Builds the console's subsystems around one shared state and passes received blocks on to them.
 * The dispatcher gets this object as its receive handler, so a routed block comes back through the
 * overrides below, which forward it to a subsystem or emit a signal. The settings and network
 * objects exist only after openSettings.
 */
#include "app/core.h"

namespace tavenra::app {

Core::Core(link::SerialTransport &serial, link::UdpTransport &udp, Notifier &notifier,
           QObject *parent)
    : QObject(parent), notifier_(notifier)
{
    // Order matters: later constructors dereference pointers set above them, as unitCheck_ needs
    // link_, micPanel_ and db_. The dispatcher takes *this while those are still null, so no block
    // may be routed before this body ends.
    dispatcher_ = std::make_unique<link::Dispatcher>(state_, *this, notifier_);
    link_ = std::make_unique<link::Link>(state_, serial, udp, *dispatcher_, notifier_);
    micPanel_ = std::make_unique<conference::MicPanel>(state_, *link_);
    speechMode_ = std::make_unique<conference::SpeechMode>(state_, *link_);
    numbering_ = std::make_unique<conference::Numbering>(*link_);
    db_ = std::make_unique<participants::ParticipantDb>(state_);
    unitCheck_ =
        std::make_unique<conference::UnitCheck>(state_, *link_, *micPanel_, *db_, notifier_);
    vote_ = std::make_unique<voting::VoteProcedure>(state_, *link_, *micPanel_, notifier_);
    results_ = std::make_unique<voting::Results>(state_, *link_, notifier_);
    signIn_ = std::make_unique<voting::SignIn>(state_, *link_, *micPanel_);
}

Core::~Core() = default;

void Core::openSettings(const QString &appDir)
{
    state_.AppDir = appDir;
    sysIni_ = std::make_unique<settings::SysIni>(appDir, state_);
    network_ = std::make_unique<link::NetworkConnect>(state_, *sysIni_, *link_);
}

void Core::stopActivity()
{
    // Uses only objects made by the constructor, so openSettings need not have run.
    unitCheck_->checkTimer().stop();
    vote_->Timer2.stop();
    vote_->Timer7.stop();
    signIn_->Timer8.stop();
}

void Core::micStatusChanged(quint8 unit) { micPanel_->statusReport(unit); }

void Core::voteKey(quint8 unit, quint8 key) { vote_->voteKey(unit, key); }

void Core::signIn(quint8 unit) { signIn_->signIn(unit); }

void Core::discoveryReply(quint8 unit, quint8 status, quint8 kind)
{
    unitCheck_->discoveryReply(unit, status, kind);
}

void Core::speechModeReply(const QByteArray &block) { speechMode_->answer(block); }

void Core::matrixStatus(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4)
{
    emit matrixStatusReceived(on, in1, in2, in3, in4);
}

void Core::networkAddress(quint8 a, quint8 b, quint8 c, quint8 d)
{
    emit networkAddressReceived(a, b, c, d);
}

}  // namespace tavenra::app

#include "core/core.h"

#include "base/guard.h"
#include "base/micol.h"
#include "link/messages.h"
#include "link/portsearch.h"
#include "settings/datetime.h"

namespace tavenra::core {

namespace {

// The rules as the records keep them, numbered as in [Rules].
records::RecordedRules recorded(const voting::VoteRules &rules)
{
    records::RecordedRules r;
    r.decide = rules.decide;
    r.quorum = int(rules.quorum);
    r.quorumUnits = rules.quorumUnits;
    r.quorumPercent = rules.quorumPercent;
    r.majority = int(rules.majority);
    r.base = int(rules.base);
    r.signedInOnly = rules.signedInOnly;
    return r;
}

records::Outcome recorded(voting::Outcome outcome)
{
    switch (outcome) {
    case voting::Outcome::None:
        break;
    case voting::Outcome::Adopted:
        return records::Outcome::Adopted;
    case voting::Outcome::Rejected:
        return records::Outcome::Rejected;
    case voting::Outcome::NoQuorum:
        return records::Outcome::NoQuorum;
    }
    return records::Outcome::None;
}

}  // namespace

Core::Core(CoreOptions options, link::SerialTransport &serial, link::UdpTransport &udp,
           Notifier &notifier, TimeSource &time, QObject *parent)
    : QObject(parent), options_(std::move(options)), notifier_(notifier), time_(time),
      serial_(serial), appDir_(options_.appDir), sysIni_(appDir_, language_.state()),
      onlineList_(sysIni_), displaySettings_(sysIni_, language_.state()),
      link_(language_.state(), serial, udp, dispatcher_, notifier), panel_(link_),
      speakingTime_(language_.state(), panel_, sysIni_, time, notifier),
      speechMode_(language_.state(), link_, time, notifier), numbering_(link_),
      db_(language_.state(), appDir_, panel_.state()),
      budgets_(language_.state(), speakingTime_, db_, sysIni_),
      speakers_(language_.state(), panel_, speechMode_, speakingTime_, budgets_, db_, link_),
      unitCheck_(language_.state(), link_, panel_, db_, time, notifier),
      signIn_(language_.state(), link_, panel_, db_, time), ruleBook_(sysIni_),
      meetingRules_(ruleBook_, speakingTime_, budgets_, sysIni_), voteTexts_(sysIni_),
      vote_(language_.state(), link_, panel_, signIn_, ruleBook_, time, notifier),
      results_(language_.state(), vote_.tally(), appDir_, link_, notifier),
      camera_(language_.state(), panel_.state(), link_, notifier, time),
      matrix_(language_.state(), link_, time), network_(language_.state(), sysIni_, link_, time),
      login_(language_.state(), sysIni_, appDir_), unitIdentity_(link_), sealKey_(appDir_),
      records_(options_.recordsFile.isEmpty() ? records::Store::fileIn(appDir_)
                                              : options_.recordsFile,
               language_.state(), notifier, time),
      recorder_(records_, time), seatPlans_(language_.state(), appDir_, notifier, time),
      panelView_(sysIni_)
{
    connect(&link_, &link::Link::linkStatus, this, &Core::linkStatus);
    connect(&speechMode_, &conference::SpeechMode::readTimedOut, this,
            [this] { camera_.readTimedOut(); });
    // Said at once, and answered before the console goes on: at the shutdown these are the
    // quit sequence's bytes, and the central unit may still hold the console's session.
    connect(&serial_, &link::SerialTransport::outputDiscarded, this, [this](const QString &device) {
        notifier_.error(
            language_.state()
                .text("串口 %1 在 1 秒内没有把数据发完，已强行关闭，未发出的数据已丢弃。"
                      "中央单元可能没有收到最后的命令（例如退出命令）；请检查该设备"
                      "及其连线，必要时重新启动中央单元。",
                      "The serial port %1 did not send its last bytes within 1 s: it "
                      "was closed anyway and the bytes not yet sent were discarded. "
                      "The central unit may not have received the last commands "
                      "(such as the quit sequence); check the device and its cable, "
                      "and restart the central unit if need be.")
                .arg(device));
    });

    // The start-up sequence up to the windows: fixed formats, the language, the password,
    // and no central unit found yet.
    settings::useFixedFormats();
    language_.load(sysIni_);
    ruleBook_.load();
    speakingTime_.load();
    budgets_.load();
    displaySettings_.load();
    login_.load();
    link_.resetConnection();
    records_.setSealKey(&sealKey_);
    wireRecorder();
    wireReceivers();
    wireSpeakers();
}

void Core::wireReceivers()
{
    link::ReceiveOwners owners;
    owners.signInActive = [this] { return signIn_.state().SignInActive == 1; };
    owners.checkRunning = [this] { return unitCheck_.CheckMode() == 3; };
    owners.micStatus = [this](quint8 unit, quint8 status) { panel_.statusReport(unit, status); };
    owners.voteKey = [this](quint8 unit, quint8 key) { vote_.voteKey(unit, key); };
    owners.signIn = [this](quint8 unit) { signIn_.signIn(unit); };
    owners.discoveryReply = [this](quint8 unit, quint8 status, quint8 kind) {
        unitCheck_.discoveryReply(unit, status, kind);
    };
    // The one reply with two owners: the link's state, and the records.
    owners.connectReply = [this](quint8 p, quint8 q, quint8 r) {
        link_.connectReply(p, q, r);
        recorder_.linkAnswered(QStringLiteral("%1.%2.%3").arg(p).arg(q).arg(r));
    };
    owners.speechModeReply = [this](const QByteArray &block) { speechMode_.answer(block); };
    owners.storeAcknowledged = [this](quint8 b1, quint8 b2, quint8 b3, quint8 b4) {
        camera_.store().storeAcknowledged(b1, b2, b3, b4);
    };
    owners.matrixStatus = [this](quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4) {
        matrix_.matrixStatus(on, in1, in2, in3, in4);
    };
    // The address is for the network dialog, which sits above Core.
    owners.networkAddress = [this](quint8 a, quint8 b, quint8 c, quint8 d) {
        emit networkAddressReceived(a, b, c, d);
    };
    dispatcher_.setOwners(std::move(owners));
}

void Core::wireRecorder()
{
    // Names come from the participant database at the moment of the event.
    recorder_.setParticipantLookup([this](quint8 unit) {
        const participants::ParticipantDb::Seat seat = db_.seatOf(unit);
        return records::Participant{seat.name, seat.identity};
    });
    records::Recorder *r = &recorder_;
    connect(&panel_, &conference::MicPanel::micChanged, this,
            [r](quint8 unit, bool open) { r->micReport(unit, open); });
    connect(&panel_, &conference::MicPanel::allMicsClosed, this, [r] { r->allMicsClosed(); });
    connect(&speechMode_, &conference::SpeechMode::modeSet, this,
            [r](int mode, int speakers) { r->speechModeSet(mode, speakers); });
    connect(&unitCheck_, &conference::UnitCheck::finished, this,
            [this] { recorder_.unitCheck(panel_.addresses()); });
    // Each unit's key is kept only for a named ballot; a secret one leaves its tallies.
    connect(&vote_, &voting::VoteProcedure::started, this,
            [this](const QString &title, const QString &o1, const QString &o2, const QString &o3,
                   int seconds) {
                recorder_.voteStarted(title, o1, o2, o3, seconds,
                                      vote_.rulesInForce().ballot == voting::Ballot::Named,
                                      recorded(vote_.rulesInForce()));
            });
    // The line the room sees under the result, with the answers the rules left out. A start
    // empties the line before the new vote is recorded: that is no decision of the last one.
    connect(&vote_, &voting::VoteProcedure::decisionLine, this,
            [this](const QString &line, voting::Outcome outcome) {
                if (outcome == voting::Outcome::None)
                    return;
                recorder_.voteDecided(recorded(outcome), line, vote_.figures().notCounted,
                                      vote_.rulesInForce().signedInOnly
                                          ? records::LeftOut::NotSignedIn
                                          : records::LeftOut::None);
            });
    connect(&vote_, &voting::VoteProcedure::answered, this,
            [this](quint8 unit, quint8 key) { recorder_.voteAnswer(unit, key, vote_.tally()); });
    // A walk left over from an earlier vote ends while the new one counts down: the new
    // vote ends with its own walk.
    connect(&vote_, &voting::VoteProcedure::collectionEnded, this, [this] {
        if (!vote_.countingDown())
            recorder_.voteEnded(vote_.tally());
    });
    connect(&results_, &voting::Results::announced, this,
            [this] { recorder_.voteAnnounced(vote_.tally()); });
    connect(&results_, &voting::Results::pictureSaved, this,
            [r](const QString &file) { r->voteSaved(file); });
    connect(&signIn_, &voting::SignIn::opened, this, [r] { r->signInOpened(); });
    connect(&signIn_, &voting::SignIn::reading, this,
            [this] { recorder_.signInRead(panel_.addresses()); });
    connect(&signIn_, &voting::SignIn::unitSignedIn, this, [r](quint8 unit) { r->signedIn(unit); });
    connect(&serial_, &link::Transport::lost, this, [this](const QString &device) {
        if (link_.state().NetMode != 1)
            recorder_.linkLost(device);
    });
    // A change asked for: made, or refused (wrong old password, damaged value, unwritable
    // file). Nothing of either password travels.
    connect(&login_, &participants::Login::changed, this,
            [r](participants::ChangeResult result, const QString &) {
                r->passwordChange(result == participants::ChangeResult::Changed);
            });
    connect(&login_, &participants::Login::changeFailed, this,
            [r](const QString &) { r->passwordChange(false); });
}

void Core::beginMeeting()
{
    if (speakers_.empty())
        restoreSpeakers();
    recorder_.beginMeeting(sysIni_.title(), language_.state().english(), panel_.state().MicOpen,
                           link_.state().DeviceConnected != 0);
    recorder_.login();
    recordSpeakersAtBegin();
}

Core::~Core() = default;

bool Core::startUp()
{
    serial_.disableSoftwareFlowControl();

    emit searchStarting();
    time_.pause(3000);
    if (link_.state().DeviceConnected == 0) {
        link::PortSearch search(serial_, link_, time_, options_.serialPorts);
        search.setStopWanted([this] { return searchStopped_; });
        search.run();
    }
    emit searchFinished();

    if (link_.state().DeviceConnected == 0) {
        const QString failure = language_.state().text("软件与设备连接失败！", "Connect failure！");
        emit linkStatus(failure);
        notifier_.information(failure);
    }

    restorePanel();
    seatPlans_.load();
    speechMode_.startReadWatch();
    // A database that cannot be opened has been reported.
    return unitCheck_.restoreAtStartUp();
}

void Core::restorePanel()
{
    const QString stored = onlineList_.micOL();
    if (stored == QLatin1String("0"))
        return;
    panel_.restore(micOLAddresses(stored));
}

void Core::shutDown()
{
    // The periodic sends stop before the quit sequence goes out.
    unitCheck_.halt();
    speakingTime_.halt();
    vote_.halt();
    signIn_.halt();
    speechMode_.stopReadWatch();
    recorder_.endMeeting();
    // A participant row still being edited is kept, not lost with the window.
    guarded(notifier_, [&] { db_.model()->submitRow(); });
    // A settings file that cannot be written must not keep the central unit in session mode:
    // the failure is shown, and the quit sequence still goes out.
    guarded(notifier_, [&] { onlineList_.setMicOL(micOLText(panel_.state().UnitState)); });
    guarded(notifier_, [&] { sendQuitSequence(); });
    link_.shutDown();
    serial_.close();
}

void Core::sendQuitSequence()
{
    link_.sendFrame(link::msg::quitStop());
    time_.pause(300);
    link_.sendFrame(link::msg::quitStop());
    time_.pause(300);
    link_.sendFrame(link::msg::quitRelease());
    time_.pause(300);
    link_.sendFrame(link::msg::quitRelease());
}

void Core::chooseLanguage(bool english) { language_.choose(english, sysIni_, notifier_); }

}  // namespace tavenra::core

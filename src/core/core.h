#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "camera/cameracontrol.h"
#include "camera/videomatrix.h"
#include "conference/micpanel.h"
#include "conference/numbering.h"
#include "conference/panelview.h"
#include "conference/seatplanstore.h"
#include "conference/speakerlist.h"
#include "conference/speakingtime.h"
#include "conference/speechbudgets.h"
#include "conference/speechmode.h"
#include "conference/unitcheck.h"
#include "link/dispatcher.h"
#include "link/link.h"
#include "link/networkconnect.h"
#include "link/transport.h"
#include "participants/identity.h"
#include "participants/login.h"
#include "participants/participantdb.h"
#include "records/recorder.h"
#include "records/sealkey.h"
#include "records/store.h"
#include "settings/displaysettings.h"
#include "settings/language.h"
#include "settings/onlinelist.h"
#include "settings/sysini.h"
#include "voting/meetingrules.h"
#include "voting/projection.h"
#include "voting/results.h"
#include "voting/rulebook.h"
#include "voting/signin.h"
#include "voting/vote.h"
#include "voting/votetexts.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace tavenra::core {

struct CoreOptions {
    QString appDir;           // the program folder, ending with '/'
    QStringList serialPorts;  // COM1..COM24 of the port search
    // The meeting records; empty: records.db in appDir. (Given a default, so the folder and
    // ports alone still make a whole set of options.)
    QString recordsFile = {};
};

// The console without its windows: the settings, the link with its dispatcher, and every
// subsystem, wired to each other; it runs the start-up and the shutdown. Windows are put
// on top of it by app::Console; tests and the fuzzer drive it on its own.
//
// It owns AppDir and gives the dispatcher the owner of what each received block changes. It
// keeps Sys.ini and lends it, writable, only to the owners of its keys; everyone else reads
// it, or asks an owner.
class Core : public QObject {
    Q_OBJECT
public:
    // The settings file is opened at once: the language and the password are known before
    // any window is created.
    Core(CoreOptions options, link::SerialTransport &serial, link::UdpTransport &udp,
         Notifier &notifier, TimeSource &time, QObject *parent = nullptr);
    ~Core() override;

    // The start-up once the windows exist: the splash wait, the port search, the panel from
    // the stored online list, the seat plan, the participant database. False when the database
    // could not be opened (the error has been shown): the vote texts and the language popup are
    // then left as they are.
    bool startUp();
    // The shutdown: the periodic sends stop, the online list is stored, the quit sequence
    // goes out and the serial port closes. A failing step is shown and the next one runs.
    void shutDown();
    // The console is to end: a port search under way stops at its next probe boundary.
    void stopSearching() { searchStopped_ = true; }
    // The language popup: the choice is stored for the next start. Throws tavenra::Error.
    void chooseLanguage(bool english);
    // The operator logged in: the meeting begins, under the meeting title, and is recorded
    // until the shutdown.
    void beginMeeting();

    const QString &AppDir() const { return appDir_; }
    const LanguageState &language() const { return language_.state(); }
    const settings::SysIni &sysIni() const { return sysIni_; }
    Notifier &notifier() { return notifier_; }
    TimeSource &time() { return time_; }
    link::Dispatcher &dispatcher() { return dispatcher_; }
    link::Link &link() { return link_; }
    link::NetworkConnect &network() { return network_; }
    participants::Login &login() { return login_; }
    participants::UnitIdentity &unitIdentity() { return unitIdentity_; }
    participants::ParticipantDb &participantDb() { return db_; }
    conference::MicPanel &micPanel() { return panel_; }
    conference::SpeechMode &speechMode() { return speechMode_; }
    conference::SpeakingTime &speakingTime() { return speakingTime_; }
    conference::SpeechBudgets &speechBudgets() { return budgets_; }
    conference::SpeakerList &speakerList() { return speakers_; }
    conference::Numbering &numbering() { return numbering_; }
    conference::UnitCheck &unitCheck() { return unitCheck_; }
    voting::VoteProcedure &vote() { return vote_; }
    voting::Results &results() { return results_; }
    voting::SignIn &signIn() { return signIn_; }
    voting::RuleBook &ruleBook() { return ruleBook_; }
    voting::MeetingRules &meetingRules() { return meetingRules_; }
    voting::VoteTexts &voteTexts() { return voteTexts_; }
    voting::Projection &projection() { return projection_; }
    settings::OnlineList &onlineList() { return onlineList_; }
    settings::DisplaySettings &displaySettings() { return displaySettings_; }
    camera::CameraControl &camera() { return camera_; }
    camera::VideoMatrix &matrix() { return matrix_; }
    records::Store &records() { return records_; }
    records::Recorder &recorder() { return recorder_; }
    conference::SeatPlanStore &seatPlans() { return seatPlans_; }
    conference::PanelView &panelView() { return panelView_; }

signals:
    // The splash shows while the console waits and searches; it goes when the search ends.
    void searchStarting();
    void searchFinished();
    // Status panel 0: the link status.
    void linkStatus(const QString &text);
    // For the network dialog.
    void networkAddressReceived(quint8 a, quint8 b, quint8 c, quint8 d);

private:
    void restorePanel();
    void sendQuitSequence();
    void wireRecorder();
    // The dispatcher's table: each row's owner, and who answers its two questions.
    void wireReceivers();
    // The speakers list and the budgets to the records (core/speakers.cpp).
    void wireSpeakers();
    // The list the records' last meeting left, when the list is empty at the login.
    void restoreSpeakers();
    // The list and the budgets as the meeting begins, into its records.
    void recordSpeakersAtBegin();

    CoreOptions options_;
    Notifier &notifier_;
    TimeSource &time_;
    link::SerialTransport &serial_;
    QString appDir_;
    settings::Language language_;
    settings::SysIni sysIni_;
    settings::OnlineList onlineList_;
    settings::DisplaySettings displaySettings_;
    link::Dispatcher dispatcher_;
    link::Link link_;
    conference::MicPanel panel_;
    conference::SpeakingTime speakingTime_;
    conference::SpeechMode speechMode_;
    conference::Numbering numbering_;
    participants::ParticipantDb db_;
    conference::SpeechBudgets budgets_;
    conference::SpeakerList speakers_;
    conference::UnitCheck unitCheck_;
    voting::SignIn signIn_;
    voting::RuleBook ruleBook_;
    voting::MeetingRules meetingRules_;
    voting::VoteTexts voteTexts_;
    voting::VoteProcedure vote_;
    voting::Results results_;
    voting::Projection projection_;
    camera::CameraControl camera_;
    camera::VideoMatrix matrix_;
    link::NetworkConnect network_;
    participants::Login login_;
    participants::UnitIdentity unitIdentity_;
    bool searchStopped_ = false;
    // The program folder's seal key, read or made when the records first need it.
    records::SealKey sealKey_;
    records::Store records_;
    records::Recorder recorder_;
    // The seat plan, Seats.json, read at the start-up; and whether the page shows it.
    conference::SeatPlanStore seatPlans_;
    conference::PanelView panelView_;
};

}  // namespace tavenra::core

#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "conference/micpanel.h"
#include "link/link.h"
#include "participants/participantdb.h"

#include <QObject>

#include <memory>

namespace tavenra::conference {

// The microphone check: asks every address 0..255 in turn, 150 ms apart, whether a unit is
// there, rebuilds the panel from the answers and, at the end, has the participant database
// take the new online list. Owns CheckMode. Tells the conference page what to show through
// signals; every entry point reports its own failures through the notifier.
class UnitCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int Interval = 150;
    static constexpr int Addresses = 256;  // also the range of the progress bar

    UnitCheck(const LanguageState &language, link::Link &link, MicPanel &panel,
              participants::ParticipantDb &database, TimeSource &time, Notifier &notifier,
              QObject *parent = nullptr);

    // 3 while a check runs (discovery replies are routed only then), 0 otherwise.
    qint32 CheckMode() const { return checkMode_; }
    bool running() const { return checkMode_ == 3; }

    // The check button: starts a check, or stops the running one (CheckMode 3).
    void startOrStop();
    void start();
    void stop();

    // The check timer's handler.
    void tick();
    // B1 aa 0E 00 C2.
    void askUnit(quint8 address);
    // B2 aa 0E ss rr while CheckMode is 3 (the dispatcher only routes it then).
    void discoveryReply(quint8 unit, quint8 status, quint8 kind);

    // Start-up, after the panel has been restored from the stored online list: takes the
    // list as processed, lets processOnlineList find it unchanged, opens mt.mdb and narrows the
    // grid to the restored units. False (the error shown) when the database cannot be
    // opened: the caller skips the rest of its start-up sequence.
    bool restoreAtStartUp();

    int CheckIndex() const { return checkIndex_; }
    int progress() const { return progress_; }
    bool timerActive() const { return timer_->isActive(); }
    // The console is closing: no more asks go out.
    void halt() { timer_->stop(); }
    // What the check button shows now, in the operator's language.
    QString buttonCaption() const;

signals:
    void buttonCaptionChanged(const QString &caption);
    // The progress bar's position, 0..256.
    void progressChanged(int position);
    // The check is over (run out or stopped); the panel holds the units it found.
    void finished();

private:
    void setProgress(int position);
    void setRunningCaption(bool running);
    bool processList();

    const LanguageState &language_;
    link::Link &link_;
    MicPanel &panel_;
    participants::ParticipantDb &database_;
    Notifier &notifier_;
    std::unique_ptr<Timer> timer_;
    qint32 checkMode_ = 0;
    int checkIndex_ = 0;
    int progress_ = 0;
    bool stopCaption_ = false;  // the button reads "停止检测"
};

}  // namespace tavenra::conference

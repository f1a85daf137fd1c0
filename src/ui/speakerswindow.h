#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "conference/micpanel.h"
#include "conference/speakerlist.h"
#include "conference/speakingtime.h"
#include "participants/participantdb.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tavenra::ui {

class RequestModel;

// The speakers list: the requests in order (dragged to reorder), who has the floor and the
// time left, Next (also F9, from any window of the console while this one is open), extra
// time for the speaker, and the participants to add. Created once at start, shown without
// blocking. Everything it does, the list does; a refusal is shown as a message.
class SpeakersWindow : public QDialog {
    Q_OBJECT
public:
    SpeakersWindow(const LanguageState &language, conference::SpeakerList &list,
                   const conference::SpeakingTime &speakingTime, const conference::MicPanel &panel,
                   participants::ParticipantDb &database, Notifier &notifier,
                   QWidget *parent = nullptr);
    ~SpeakersWindow() override;

    // Shows the window, in front.
    void showWindow();

signals:
    // The operator shows the list on the projection, or hides it there.
    void projectionToggled(bool shown);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *floorLine = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *extraButton = nullptr;
    QTableView *requestTable = nullptr;
    QPushButton *removeButton = nullptr;
    QComboBox *participantBox = nullptr;
    QComboBox *kindBox = nullptr;
    QPushButton *addButton = nullptr;
    QLabel *hintLine = nullptr;
    QCheckBox *projectBox = nullptr;
    QPushButton *closeButton = nullptr;

    void showList(const std::vector<conference::SpeakerList::Request> &requests);
    void showFloor();
    void enableButtons();
    void fillParticipants();
    void addChosen();
    void removeChosen();

    const LanguageState &language_;
    conference::SpeakerList &list_;
    const conference::SpeakingTime &speakingTime_;
    const conference::MicPanel &panel_;
    participants::ParticipantDb &database_;
    Notifier &notifier_;
    RequestModel *model_ = nullptr;
    bool participantsStale_ = true;
};

}  // namespace tavenra::ui

#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "conference/micpanel.h"
#include "conference/speakerlist.h"
#include "conference/speakingtime.h"
#include "ui/micbutton.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <map>
#include <vector>

class QProgressBar;
class QPushButton;
class QScrollArea;

namespace tavenra::ui {

// The conference page: the microphone panel in its scroll area, the page's command
// buttons and the check's progress bar. An open microphone's button shows how long it has
// been speaking, amber near the limit and red at it.
class ConferencePage : public QWidget {
    Q_OBJECT
public:
    // The microphone picture is read from appDir + "BMP/1.bmp".
    ConferencePage(const LanguageState &language, const QString &appDir,
                   conference::MicPanel &panel, conference::SpeakingTime &speakingTime,
                   Notifier &notifier, QWidget *parent = nullptr);

    static QString captionOf(const char *control, bool english);

    // The check's button caption and progress, as the check reports them.
    void setCheckCaption(const QString &caption);
    void setCheckProgress(int value);
    // The seat plan's view, in the place of the buttons when it is shown; the switch shows
    // which of the two is (it is the panel view's choice, stored by its owner).
    void setSeatPlan(QWidget *plan);
    void showSeatPlan(bool shown);

signals:
    void checkClicked();
    void autoNumberClicked();
    void manualNumberClicked();
    void speechModeClicked();
    // The language button, at buttonPosition in the page: the popup opens beside it.
    void languageClicked(const QPoint &buttonPosition);
    void identityClicked();
    void networkClicked();
    void passwordClicked();
    void recordsClicked();
    void speakingTimeClicked();
    void seatPlanClicked();
    void speakersClicked();
    // A microphone button clicked with Ctrl held (Ctrl and Shift: a reply): the unit asks
    // for the floor, its microphone stays as it is.
    void requestClicked(quint8 address, tavenra::conference::SpeakerList::Kind kind);
    void displayClicked();

private:
    QScrollArea *micArea = nullptr;
    QProgressBar *checkProgress = nullptr;
    QPushButton *checkButton = nullptr;
    QPushButton *autoNumberButton = nullptr;
    QPushButton *manualNumberButton = nullptr;
    QPushButton *speechModeButton = nullptr;
    QPushButton *languageButton = nullptr;
    QPushButton *closeAllButton = nullptr;
    QPushButton *identityButton = nullptr;
    QPushButton *networkButton = nullptr;
    QPushButton *passwordButton = nullptr;
    // Added beside the designed buttons, in the panel's free space: the meeting records.
    QPushButton *recordsButton = nullptr;
    QPushButton *speakingTimeButton = nullptr;
    // The last of the row: the buttons or the seat plan.
    QPushButton *seatPlanButton = nullptr;
    QWidget *seatPlan_ = nullptr;
    QPushButton *speakersButton = nullptr;
    QPushButton *displayButton = nullptr;

    void closeAllMics();
    void createButton(quint8 address, int slot);
    void removeButtons();
    void showOpenState(quint8 address, bool open);
    void showAllClosed();
    void refreshOpenStates();
    void showSpeech(const conference::SpeakingTime::Speech &speech);
    void showSpeakingTimes(const std::vector<conference::SpeakingTime::Speech> &speeches);
    void showSpeechOf(MicButton *button, const conference::SpeakingTime::Speech &speech);
    void toggleMic(const MicButton *button);
    void selectUnit(const MicButton *button);
    bool eventFilter(QObject *watched, QEvent *event) override;

    const LanguageState &language_;
    const QString &appDir_;
    conference::MicPanel &panel_;
    conference::SpeakingTime &speakingTime_;
    Notifier &notifier_;
    QWidget *canvas_ = nullptr;
    std::vector<MicButton *> micButtons_;
    // Buttons by address (a unit may have more than one), and the looks to take at the next
    // turn of the loop, by address: a burst of reports repaints each button once.
    std::multimap<int, MicButton *> byAddress_;
    std::map<int, bool> stale_;
    bool refreshQueued_ = false;
    bool pictureErrorShown_ = false;
    QImage lastPicture_;
    QIcon pictureIcon_;
};

}  // namespace tavenra::ui

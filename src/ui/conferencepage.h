#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "conference/micpanel.h"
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
class QToolButton;

namespace tavenra::ui {

// The conference page (TabSheet1): the microphone panel in ScrollBox1, the page's command
// buttons and the check's progress bar. An open microphone's button shows how long it has
// been speaking, amber near the limit and red at it.
class ConferencePage : public QWidget {
    Q_OBJECT
public:
    // The microphone picture is read from appDir + "BMP/1.bmp".
    ConferencePage(const LanguageState &language, const QString &appDir,
                   conference::MicPanel &panel, conference::SpeakingTime &speakingTime,
                   Notifier &notifier, QWidget *parent = nullptr);

    QScrollArea *ScrollBox1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button25 = nullptr;
    QPushButton *Button10 = nullptr;
    QPushButton *Button11 = nullptr;
    QPushButton *Button18 = nullptr;
    QPushButton *Button19 = nullptr;
    // Added beside the designed buttons, in the panel's free space: the meeting records.
    QPushButton *RecordsButton = nullptr;
    QPushButton *SpeechTimeButton = nullptr;  // the speaking time settings

    // The microphone buttons in slot order.
    const std::vector<MicButton *> &micButtons() const { return micButtons_; }
    // The speaking time painted on a microphone button (m:ss; empty while it is closed).
    QString clockShown(const QToolButton *button) const;

    static QString captionOf(const char *control, bool english);

signals:
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button9Click();
    void Button25Click();
    void Button11Click();
    void Button18Click();
    void Button19Click();
    void RecordsButtonClick();
    void SpeechTimeButtonClick();

private:
    void Button10Click();
    void createButton(quint8 address, int slot);
    void removeButtons();
    void showOpenState(quint8 address, bool open);
    void showAllClosed();
    void refreshOpenStates();
    void showSpeech(quint8 address, bool speaking);
    void showSpeakingTimes();
    void showSpeechOf(MicButton *button, bool speaking);
    void NewButtonClick(const MicButton *button);
    void Pop2MouseDown(const MicButton *button);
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

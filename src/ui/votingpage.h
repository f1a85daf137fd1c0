#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "ui/voteview.h"
#include "voting/results.h"
#include "voting/vote.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace tavenra::voting {
class VoteTexts;
}

namespace tavenra::ui {

// The content of the voting page: the vote's texts and duration, its result lines and charts, and
// the buttons that announce, save, project and open the sign-in.
class VotingPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultSeconds = 30;

    VotingPage(const LanguageState &language, voting::VoteProcedure &vote, voting::Results &results,
               Notifier &notifier, QWidget *parent = nullptr);

    // The English captions when english is true (applied at creation from UseEnglish).
    void applyLanguage(bool english);
    // Start-up: the meeting title from [System] Titl; the status and result lines emptied.
    void setMeetingTitle(const QString &title);
    void clearLines();
    // Where the four vote texts are stored on every change the operator makes; from creation
    // on, so typing is stored even when the start-up did not get as far as filling the
    // fields. A store that fails is shown through the notifier. The fields hold one line: a
    // line break typed, pasted or set becomes a blank.
    void setVoteTexts(voting::VoteTexts &texts) { texts_ = &texts; }
    // Start-up: the title and the three options from [Vote] (defaults for missing keys). The
    // filling writes nothing: the file changes only when the operator changes a text.
    void loadVoteTexts();
    // The project button stays pressed while the projection window is shown.
    void setProjecting(bool shown);
    // The date and time the projection's clock shows, under the page's chart as well.
    void setClock(const QString &now);

    void startVote();
    void showPie();
    void showBar();
    void announce();
    void stopAnnouncing();
    void savePicture();
    void option1Changed();
    void option2Changed();
    void option3Changed();
    void titleChanged();

signals:
    // The buttons and the slider of the windows the page opens.
    void projectClicked();
    void projectionTitleSizeChanged(int points);
    void signInClicked();
    void rulesClicked();
    // The projection shows the seat plan beside its charts, or not (at first not).
    void projectSeatPlanToggled(bool shown);

private:
    QLabel *statusLine = nullptr;
    QLabel *resultLine = nullptr;
    QLabel *meetingTitle = nullptr;
    QLabel *clockLine = nullptr;
    QLabel *titleLine = nullptr;
    QLabel *durationLabel = nullptr;
    QLabel *option1Label = nullptr;
    QLabel *option2Label = nullptr;
    QLabel *option3Label = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *titleSizeLabel = nullptr;
    QLabel *decisionLine = nullptr;  // under the result line: the decision by the vote rules
    QLineEdit *option1Edit = nullptr;
    QLineEdit *option2Edit = nullptr;
    QLineEdit *option3Edit = nullptr;
    QLineEdit *titleEdit = nullptr;
    QSpinBox *durationBox = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *announceButton = nullptr;
    QPushButton *stopAnnouncingButton = nullptr;
    QPushButton *projectButton = nullptr;
    QPushButton *signInButton = nullptr;
    QPushButton *rulesButton = nullptr;
    QGroupBox *chartModeGroup = nullptr;
    QRadioButton *pieButton = nullptr;
    QRadioButton *barButton = nullptr;
    QSlider *titleSizeSlider = nullptr;
    QCheckBox *projectSeatPlanBox = nullptr;

    void writeVoteText(QLineEdit *edit);

    const LanguageState &language_;
    voting::VoteProcedure &vote_;
    voting::Results &results_;
    Notifier &notifier_;
    voting::VoteTexts *texts_ = nullptr;
    VoteView view_;
};

}  // namespace tavenra::ui

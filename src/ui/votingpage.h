#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "ui/voteview.h"
#include "voting/results.h"
#include "voting/vote.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace tavenra::settings {
class SysIni;
}

namespace tavenra::ui {

class ProjectionWindow;
class SignInWindow;
class RulesDialog;

// The content of TabSheet4: the vote's texts and duration, its result lines and charts, and
// the buttons that announce, save, project and open the sign-in.
class VotingPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultSeconds = 30;

    VotingPage(const LanguageState &language, voting::VoteProcedure &vote, voting::Results &results,
               Notifier &notifier, QWidget *parent = nullptr);

    // The English captions when english is true (applied at creation from UseEnglish).
    void selectLanguage(bool english);
    // Start-up: Label3 := [System] Titl; Label1 and Label2 emptied.
    void setMeetingTitle(const QString &title);
    void clearLines();
    // Where the four vote texts are written on every change the operator makes; from creation
    // on, so typing is stored even when the start-up did not get as far as filling the
    // fields. A write that fails is shown through the notifier. The fields hold one line: a
    // line break typed, pasted or set becomes a blank.
    void setSettings(settings::SysIni &sysIni) { sysIni_ = &sysIni; }
    // Start-up: Edit4 and Edit1..Edit3 from [Vote] (defaults for missing keys). The filling
    // writes nothing: the file changes only when the operator changes a text.
    void loadVoteTexts();
    // The windows the page's buttons open.
    // The project button stays pressed while the projection window is shown.
    void setProjection(ProjectionWindow *projection);
    void setSignInWindow(SignInWindow *signIn) { signIn_ = signIn; }
    void setRulesWindow(RulesDialog *rules) { rules_ = rules; }

    // The elements a vote is drawn into.
    const VoteView &view() const { return view_; }

    void Button1Click();    // start the vote
    void N24Click();        // pie
    void N25Click();        // bar
    void SendBJData();      // Button7
    void StopSendBJData();  // Button8
    void N29Click();        // Button3: save the picture
    void Button20Click();   // show or hide the projection window
    void TrackBar1Change(int position);
    void Button24Click();     // sign-in window
    void RulesButtonClick();  // the vote rules
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label20 = nullptr;
    QLabel *DecisionLine = nullptr;  // under Label2: the decision by the vote rules
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QSpinBox *SpinEdit3 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button8 = nullptr;
    QPushButton *Button20 = nullptr;
    QPushButton *Button24 = nullptr;
    QPushButton *RulesButton = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QSlider *TrackBar1 = nullptr;

private:
    void writeVoteText(QLineEdit *edit);

    const LanguageState &language_;
    voting::VoteProcedure &vote_;
    voting::Results &results_;
    Notifier &notifier_;
    settings::SysIni *sysIni_ = nullptr;
    ProjectionWindow *projection_ = nullptr;
    SignInWindow *signIn_ = nullptr;
    RulesDialog *rules_ = nullptr;
    VoteView view_;
};

}  // namespace tavenra::ui

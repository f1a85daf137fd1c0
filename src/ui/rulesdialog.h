#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "conference/speechbudgets.h"
#include "voting/voterules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tavenra::voting {
class MeetingRules;
class VoteProcedure;
}  // namespace tavenra::voting

namespace tavenra::ui {

// The rules of the meeting: how a vote is decided (quorum, majority and its base, only
// signed-in units, the ballot) and the time limit of a speech. Reached from the voting page
// and from the conference page; created once at start, shown without blocking. OK hands
// what the operator set to the meeting's rules, which store it in one write of Sys.ini and
// take it. While the operator sets the rules, the dialog says what the units on the panel
// cannot meet.
class RulesDialog : public QDialog {
    Q_OBJECT
public:
    enum Page { VotePage = 0, SpeechPage = 1 };

    // vote tells what the units on the panel and those signed in make of the rules shown.
    RulesDialog(const LanguageState &language, voting::MeetingRules &rules,
                const voting::VoteProcedure &vote, Notifier &notifier, QWidget *parent = nullptr);

    // Shows the settings in force, on one of the two pages.
    void showPage(Page page);
    // The settings as the controls show them now.
    voting::VoteRules shownRules() const;
    conference::SpeechBudgets::Budgets shownBudgets() const;
    // OK: takes and stores both pages' settings, then closes. A failure is shown and the
    // window stays open.
    void storeAndClose();

private:
    QTabWidget *pages = nullptr;
    QCheckBox *decideBox = nullptr;
    QGroupBox *quorumBox = nullptr;
    QRadioButton *quorumNoneButton = nullptr;
    QRadioButton *quorumUnitsButton = nullptr;
    QSpinBox *quorumUnitsEdit = nullptr;
    QRadioButton *quorumPercentButton = nullptr;
    QSpinBox *quorumPercentEdit = nullptr;
    QGroupBox *majorityBox = nullptr;
    QComboBox *majorityList = nullptr;
    QComboBox *baseList = nullptr;
    QCheckBox *signedInOnlyBox = nullptr;
    QGroupBox *ballotBox = nullptr;
    QRadioButton *secretBallotButton = nullptr;
    QRadioButton *namedBallotButton = nullptr;
    // What the rules shown cannot get from the units there are; hidden while nothing.
    QLabel *rulesWarning = nullptr;
    QSpinBox *limitEdit = nullptr;  // seconds, shown as m:ss
    QCheckBox *autoCloseBox = nullptr;
    QLabel *speechNote = nullptr;  // when the buttons turn amber and red
    QCheckBox *participantBudgetBox = nullptr;
    QSpinBox *participantBudgetEdit = nullptr;  // seconds, shown as m:ss
    QCheckBox *organizationBudgetBox = nullptr;
    QSpinBox *organizationBudgetEdit = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    void loadSettings();
    void enableControls();
    void showWarnings();
    void showSpeechNote();
    void fitHeight();

    const LanguageState &language_;
    voting::MeetingRules &rules_;
    const voting::VoteProcedure &vote_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

/*
 * Lets the operator edit the rules of the vote and the speaking time on two tabs, with the
 * controls themselves holding the unsaved state. loadSettings copies the settings in force into
 * the controls, shownRules and shownBudgets read them back, and storeAndClose passes the result to
 * the meeting's rules in one call. In between, the controls' signals run enableControls or
 * showWarnings, which grey out what does not apply, rewrite the warnings and the speech note, and
 * let the dialog grow to fit. Loading sets off those same handlers, so the constructor builds the
 * widgets before it loads.
 */
#include "ui/rulesdialog.h"

#include "base/guard.h"
#include "conference/speakingtime.h"
#include "ui/captions.h"
#include "ui/clockspinbox.h"
#include "ui/place.h"
#include "voting/meetingrules.h"
#include "voting/vote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavenra::ui {

namespace {

// The names here must match those the constructor gives to named and note; rename a widget in both
// places. Widgets whose text is computed, such as RulesWarning, SpeechNote and the two lists, have
// no row.
const std::initializer_list<Caption> rulesDialogCaptions = {
    {"", "会议规则", "Meeting rules"},
    {"RulesVotePage", "表决规则", "Voting rules"},
    {"RulesSpeechPage", "发言时间", "Speaking time"},
    {"DecideBox", "按规则判定表决结果", "Decide each vote by these rules"},
    {"QuorumBox", "法定人数", "Quorum"},
    {"QuorumNone", "不设法定人数", "No quorum"},
    {"QuorumUnits", "至少", "At least"},
    {"QuorumUnitsLabel", "个单元出席", "units present"},
    {"QuorumPercent", "至少", "At least"},
    {"QuorumPercentLabel", "的面板单元出席", "of the units on the panel present"},
    {"QuorumNote", "出席：表决后读取时有回复的单元，按键与否都算；本次会议签到后，为已签到的单元。",
     "Present: the units that reply when read after the vote, with a key or none; once a "
     "sign-in has run in this meeting, the units signed in."},
    {"MajorityBox", "通过条件", "Majority"},
    {"MajorityLabel", "多数：", "Majority:"},
    {"BaseLabel", "基数：", "Base:"},
    {"SignedInOnlyBox", "只计已签到单元的表决", "Count only the units signed in"},
    {"BallotBox", "投票方式", "Ballot"},
    {"BallotSecret", "无记名（只计总数）", "Secret (tallies only)"},
    {"BallotNamed", "记名（按单元）", "Named (unit by unit)"},
    {"VoteRulesNote", "修改从下一次表决起生效。", "Changes apply from the next vote on."},
    {"LimitLabel", "每次发言限时（秒或 分:秒）：", "Time limit per speech (seconds or m:ss):"},
    {"AutoCloseBox", "到时自动关闭话筒", "Close the microphone at the limit"},
    {"ParticipantBudgetBox", "每人发言总时长：", "Total per participant:"},
    {"OrganizationBudgetBox", "每个单位发言总时长：", "Total per organization:"},
    {"BudgetNote",
     "总时长计算本次会议中已结束的发言，单位取自人员名单的“单位”一栏。一次发言可用的时间为每次"
     "限时与剩余总时长中较少者，同样变黄、变红并可自动关闭；发言名单中可为发言人延时。",
     "The totals count the speeches of this meeting that have ended; the organization is the "
     "participant list's Organization column. A speech may last the least of the limit per "
     "speech and what the totals leave, turns amber and red and is closed the same way; the "
     "speakers list can give the speaker extra time."},
    {"OkButton", "确定", "OK"},
    {"CancelButton", "取消", "Cancel"},
};

// The limit moves in steps fine enough for short limits.
constexpr int LimitStepSeconds = 10;

// The label wraps, so its height depends on the dialog's width; fitHeight makes room for it.
QLabel *note(QWidget *parent, const char *name)
{
    auto *l = named<QLabel>(parent, name);
    l->setWordWrap(true);
    QPalette p = l->palette();
    // Set without a colour group, the grey holds for the disabled state too, so a note inside a
    // greyed group box looks the same.
    p.setColor(QPalette::WindowText, QColor(0x55, 0x5f, 0x6d));
    l->setPalette(p);
    return l;
}

}  // namespace

// The language, rules, vote procedure and notifier are kept as references, so they must outlive
// the dialog. The texts are chosen here once, in the language set at that moment.
RulesDialog::RulesDialog(const LanguageState &language, voting::MeetingRules &rules,
                         const voting::VoteProcedure &voteProcedure, Notifier &notifier,
                         QWidget *parent)
    : QDialog(parent), language_(language), rules_(rules), vote_(voteProcedure), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmRules"));
    setModal(false);

    pages = named<QTabWidget>(this, "Pages");

    // The vote.
    auto *votePage = named<QWidget>(pages, "RulesVotePage");
    decideBox = named<QCheckBox>(votePage, "DecideBox");
    QFont bold = decideBox->font();
    bold.setBold(true);
    decideBox->setFont(bold);

    quorumBox = named<QGroupBox>(votePage, "QuorumBox");
    // The three buttons exclude one another because they share quorumBox as parent. The ballot's
    // two buttons sit in a box of their own for the same reason: one choice must not undo the
    // other.
    quorumNoneButton = named<QRadioButton>(quorumBox, "QuorumNone");
    quorumUnitsButton = named<QRadioButton>(quorumBox, "QuorumUnits");
    quorumUnitsEdit = named<QSpinBox>(quorumBox, "QuorumUnitsEdit");
    // From 1 up, as is the percentage: having no quorum is the first button's choice, not a count
    // of 0.
    quorumUnitsEdit->setRange(1, voting::MaxQuorumUnits);
    quorumPercentButton = named<QRadioButton>(quorumBox, "QuorumPercent");
    quorumPercentEdit = named<QSpinBox>(quorumBox, "QuorumPercentEdit");
    quorumPercentEdit->setRange(1, voting::MaxQuorumPercent);
    quorumPercentEdit->setSuffix(QStringLiteral(" %"));
    auto *quorum = new QGridLayout(quorumBox);
    quorum->addWidget(quorumNoneButton, 0, 0, 1, 3);
    quorum->addWidget(quorumUnitsButton, 1, 0);
    quorum->addWidget(quorumUnitsEdit, 1, 1);
    quorum->addWidget(named<QLabel>(quorumBox, "QuorumUnitsLabel"), 1, 2);
    quorum->addWidget(quorumPercentButton, 2, 0);
    quorum->addWidget(quorumPercentEdit, 2, 1);
    quorum->addWidget(named<QLabel>(quorumBox, "QuorumPercentLabel"), 2, 2);
    quorum->addWidget(note(quorumBox, "QuorumNote"), 3, 0, 1, 3);
    quorum->setColumnStretch(2, 1);

    majorityBox = named<QGroupBox>(votePage, "MajorityBox");
    majorityList = named<QComboBox>(majorityBox, "MajorityList");
    using voting::Majority;
    // The enum's value picks the text from both arrays, so their order must follow the enum's
    // values. The same value goes along as the item's data, which lets loadSettings and shownRules
    // work by value instead of by row.
    for (Majority m :
         {Majority::Simple, Majority::Absolute, Majority::TwoThirds, Majority::ThreeQuarters}) {
        static const char *const zh[] = {"（赞成多于反对）", "（赞成超过基数的一半）",
                                         "（赞成不少于基数的三分之二）",
                                         "（赞成不少于基数的四分之三）"};
        static const char *const en[] = {" (more for option 1 than for option 2)",
                                         " (option 1 more than half the base)",
                                         " (option 1 at least two thirds of the base)",
                                         " (option 1 at least three quarters of the base)"};
        const int i = int(m);
        majorityList->addItem(voting::majorityName(m, language_) + language_.text(zh[i], en[i]), i);
    }
    baseList = named<QComboBox>(majorityBox, "BaseList");
    using voting::Base;
    for (Base b : {Base::Cast, Base::Present, Base::Panel}) {
        static const char *const zh[] = {"（赞成＋反对＋弃权）", "（同法定人数的出席）",
                                         "（话筒面板上的单元）"};
        static const char *const en[] = {" (options 1 to 3)", " (as the quorum counts them)",
                                         " (on the microphone panel)"};
        const int i = int(b);
        // An English base name gets a capital because it opens the list entry here. The check for
        // an empty name comes first, as name[0] needs a character to stand on.
        QString name = voting::baseName(b, language_);
        if (!name.isEmpty() && language_.english())
            name[0] = name[0].toUpper();
        baseList->addItem(name + language_.text(zh[i], en[i]), i);
    }
    auto *majority = new QFormLayout(majorityBox);
    majority->addRow(named<QLabel>(majorityBox, "MajorityLabel"), majorityList);
    majority->addRow(named<QLabel>(majorityBox, "BaseLabel"), baseList);

    signedInOnlyBox = named<QCheckBox>(votePage, "SignedInOnlyBox");

    ballotBox = named<QGroupBox>(votePage, "BallotBox");
    secretBallotButton = named<QRadioButton>(ballotBox, "BallotSecret");
    namedBallotButton = named<QRadioButton>(ballotBox, "BallotNamed");
    auto *ballot = new QHBoxLayout(ballotBox);
    ballot->addWidget(secretBallotButton);
    ballot->addWidget(namedBallotButton);
    ballot->addStretch(1);

    rulesWarning = named<QLabel>(votePage, "RulesWarning");
    // Plain text keeps a character such as < in a warning from being read as markup, and lets the
    // line breaks put in by showWarnings stand.
    rulesWarning->setTextFormat(Qt::PlainText);
    rulesWarning->setWordWrap(true);
    rulesWarning->setStyleSheet(
        QStringLiteral("QLabel { color: #7A4700; background: #FFF4D6; border: 1px solid #E0B050; "
                       "padding: 6px; }"));
    rulesWarning->hide();

    auto *vote = new QVBoxLayout(votePage);
    vote->addWidget(decideBox);
    vote->addWidget(quorumBox);
    vote->addWidget(majorityBox);
    vote->addWidget(signedInOnlyBox);
    vote->addWidget(ballotBox);
    vote->addWidget(rulesWarning);
    vote->addWidget(note(votePage, "VoteRulesNote"));
    vote->addStretch(1);
    pages->addTab(votePage, QString());

    // The speech.
    auto *speechPage = named<QWidget>(pages, "RulesSpeechPage");
    // The value is in seconds, and 0 means no limit: as the lowest value of the range it is shown
    // as the special text instead of a time. Raising the minimum would move that text to another
    // value.
    limitEdit = named<ClockSpinBox>(speechPage, "LimitEdit");
    limitEdit->setRange(0, conference::SpeakingTime::MaxLimitSeconds);
    limitEdit->setSingleStep(LimitStepSeconds);
    limitEdit->setSpecialValueText(language_.text("不限", "none"));
    autoCloseBox = named<QCheckBox>(speechPage, "AutoCloseBox");
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(named<QLabel>(speechPage, "LimitLabel"));
    limitRow->addWidget(limitEdit);
    limitRow->addStretch(1);
    speechNote = note(speechPage, "SpeechNote");
    // The budgets: a box ticked with its total, in the limit's form; up to what the form
    // takes, so that a total past 24 h can be typed and refused with a word.
    auto *budgets = new QGridLayout;
    // The box and the edit are taken as references to pointers, since the call is what fills in
    // the members. The value shown is a starting suggestion: it stays in the greyed edit until a
    // stored total replaces it.
    const auto budgetRow = [&](int row, QCheckBox *&box, QSpinBox *&edit, const char *boxName,
                               const char *editName, int shown) {
        box = named<QCheckBox>(speechPage, boxName);
        edit = named<ClockSpinBox>(speechPage, editName);
        // The top is 599999 s, which is 9999:59; 24 h is 86400 s, or 1440:00, well inside the
        // range.
        edit->setRange(0, 9999 * 60 + 59);
        edit->setSingleStep(60);
        edit->setValue(shown);
        budgets->addWidget(box, row, 0);
        budgets->addWidget(edit, row, 1);
        connect(box, &QCheckBox::toggled, this, &RulesDialog::enableControls);
    };
    budgetRow(0, participantBudgetBox, participantBudgetEdit, "ParticipantBudgetBox",
              "ParticipantBudgetEdit", 5 * 60);
    budgetRow(1, organizationBudgetBox, organizationBudgetEdit, "OrganizationBudgetBox",
              "OrganizationBudgetEdit", 15 * 60);
    budgets->setColumnStretch(2, 1);
    auto *speech = new QVBoxLayout(speechPage);
    speech->addLayout(limitRow);
    speech->addLayout(budgets);
    speech->addWidget(autoCloseBox);
    speech->addWidget(speechNote);
    speech->addWidget(note(speechPage, "BudgetNote"));
    speech->addStretch(1);
    pages->addTab(speechPage, QString());

    okButton = named<QPushButton>(this, "OkButton");
    cancelButton = named<QPushButton>(this, "CancelButton");
    okButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    // Captions go on after the widgets of both pages and the buttons exist, since they are found
    // by name.
    applyCaptions(this, rulesDialogCaptions, language_.english());
    resize(language_.english() ? 600 : 500, 540);

    connect(okButton, &QPushButton::clicked, this, &RulesDialog::storeAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // These decide which other controls can be used, so they run enableControls, which ends by
    // refreshing the warnings as well. Picking another quorum button toggles two of them, the old
    // and the new, and so runs it twice.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             decideBox, quorumNoneButton, quorumUnitsButton, quorumPercentButton, signedInOnlyBox})
        connect(b, &QAbstractButton::toggled, this, &RulesDialog::enableControls);
    connect(majorityList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RulesDialog::enableControls);
    // The ballot, the base and the two quorum numbers grey nothing out; a change there can alter
    // only the warnings.
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{secretBallotButton, namedBallotButton})
        connect(b, &QAbstractButton::toggled, this, &RulesDialog::showWarnings);
    connect(baseList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RulesDialog::showWarnings);
    for (QSpinBox *box : {quorumUnitsEdit, quorumPercentEdit})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &RulesDialog::showWarnings);
    // The limit goes through enableControls because both the auto-close box and the speech note
    // depend on it. The budget totals are not connected: just their ticks matter to the other
    // controls.
    connect(limitEdit, qOverload<int>(&QSpinBox::valueChanged), this, &RulesDialog::enableControls);
    loadSettings();
}

// Loading first means that edits given up with Cancel do not come back, and that a call while the
// dialog is open replaces what was typed. raise and activateWindow bring forward a dialog already
// open behind another window.
void RulesDialog::showPage(Page page)
{
    loadSettings();
    // The Page values are the tabs' positions, so the order of the addTab calls must stay vote,
    // then speech.
    pages->setCurrentIndex(int(page));
    show();
    raise();
    activateWindow();
}

// Setting a control to a new value sends its signal, so the handlers run several times here on a
// half-loaded mix of old and new settings. That passes: the call at the end works from the
// complete set.
void RulesDialog::loadSettings()
{
    const voting::VoteRules &r = rules_.ruleBook().rules();
    decideBox->setChecked(r.decide);
    // Qt ignores unchecking the button that is checked in an exclusive group, so a false here may
    // do nothing. The one call with true then unchecks the old button, whichever of the three it
    // was.
    quorumNoneButton->setChecked(r.quorum == voting::Quorum::None);
    quorumUnitsButton->setChecked(r.quorum == voting::Quorum::Units);
    quorumPercentButton->setChecked(r.quorum == voting::Quorum::Percent);
    quorumUnitsEdit->setValue(r.quorumUnits);
    quorumPercentEdit->setValue(r.quorumPercent);
    majorityList->setCurrentIndex(majorityList->findData(int(r.majority)));
    baseList->setCurrentIndex(baseList->findData(int(r.base)));
    signedInOnlyBox->setChecked(r.signedInOnly);
    secretBallotButton->setChecked(r.ballot == voting::Ballot::Secret);
    namedBallotButton->setChecked(r.ballot == voting::Ballot::Named);
    limitEdit->setValue(rules_.speakingTime().limitSeconds());
    autoCloseBox->setChecked(rules_.speakingTime().autoClose());
    const conference::SpeechBudgets::Budgets &b = rules_.budgets().budgets();
    // Without a stored total the box is unticked and the edit keeps its last number, so ticking
    // the box again offers that number.
    participantBudgetBox->setChecked(b.participant.has_value());
    if (b.participant)
        participantBudgetEdit->setValue(*b.participant);
    organizationBudgetBox->setChecked(b.organization.has_value());
    if (b.organization)
        organizationBudgetEdit->setValue(*b.organization);
    // Needed even though the signals call it too: when the stored settings equal what the controls
    // already show, no signal is sent, and the first load would leave the warnings and the note
    // unset.
    enableControls();
}

// Works out the greying from the controls' present state alone, so it can be called at any time
// and as often as wanted. The ballot box stays usable when deciding by the rules is off.
void RulesDialog::enableControls()
{
    const bool decide = decideBox->isChecked();
    quorumBox->setEnabled(decide);
    majorityBox->setEnabled(decide);
    signedInOnlyBox->setEnabled(decide);
    // Inside a disabled quorumBox an edit stays grey even when enabled here; Qt remembers the wish
    // and applies it once the box is enabled.
    quorumUnitsEdit->setEnabled(quorumUnitsButton->isChecked());
    quorumPercentEdit->setEnabled(quorumPercentButton->isChecked());
    // A simple majority compares the first two options only: it has no base.
    baseList->setEnabled(majorityList->currentData().toInt() != int(voting::Majority::Simple));
    // Without a limit or a budget there is nothing to close at.
    participantBudgetEdit->setEnabled(participantBudgetBox->isChecked());
    organizationBudgetEdit->setEnabled(organizationBudgetBox->isChecked());
    // Greying keeps the tick: storeAndClose still stores the box as it stands, and it returns
    // unchanged when a limit or a budget is set again.
    autoCloseBox->setEnabled(limitEdit->value() > 0 || participantBudgetBox->isChecked() ||
                             organizationBudgetBox->isChecked());
    showWarnings();
    showSpeechNote();
    // showWarnings has already fitted the height, but the speech note has changed since and may
    // wrap onto more lines.
    fitHeight();
}

void RulesDialog::fitHeight()
{
    // Wrapped notes and warnings need more height as they grow; the dialog grows with them
    // rather than squeezing them (it is never made smaller behind the operator's back).
    QLayout *l = layout();
    if (!l || !l->hasHeightForWidth())
        return;
    // The width is kept and just the height grows: at 540 high, a wanted 580 resizes to 580, while
    // a wanted 500 leaves 540.
    const int wanted = l->totalHeightForWidth(width());
    if (wanted > height())
        resize(width(), wanted);
}

// Judges the rules as the controls show them, not those in force, so the operator sees the effect
// before pressing OK.
void RulesDialog::showWarnings()
{
    const QStringList warnings = vote_.ruleWarnings(shownRules());
    rulesWarning->setText(warnings.join(QLatin1Char('\n')));
    // Hidden, the label takes no room in the layout; shown empty, it would leave a bare coloured
    // frame.
    rulesWarning->setVisible(!warnings.isEmpty());
    fitHeight();
}

// Describes the limit per speech alone; budgets do not enter the text. It reads limitEdit, so it
// follows an edit not yet stored.
void RulesDialog::showSpeechNote()
{
    using conference::SpeakingTime;
    const QString shown = language_.text("打开的话筒按钮上显示已发言的时间。",
                                         "The button of each open microphone shows how long it "
                                         "has been open. ");
    const QString share = QString::number(SpeakingTime::WarningPercent);
    const QString most = QString::number(SpeakingTime::MaxWarningSeconds);
    const int limit = limitEdit->value();
    // No limit gives no clock times to name, so the text explains the general rule with the share
    // and the cap instead.
    if (limit <= 0) {
        speechNote->setText(shown + language_
                                        .text("设了限时后，按钮在限时的最后 %1%（最多 %2 秒）"
                                              "变黄，到时变红。",
                                              "With a limit, it turns amber for the last %1 % "
                                              "of it (at most %2 s) and red at the limit.")
                                        .arg(share, most));
        return;
    }
    const QString at = SpeakingTime::clockText(limit);
    // Amber begins at the limit less the warning time: were that 30 s for a limit of 300 s, the
    // text would name the clock time of 270 s.
    const QString amber = SpeakingTime::clockText(limit - SpeakingTime::warningSecondsOf(limit));
    speechNote->setText(shown + language_
                                    .text("限时 %1：按钮在 %2 变黄（限时的最后 %3%，最多 %4 秒），"
                                          "在 %1 变红。",
                                          "With a limit of %1 it turns amber at %2 (the last "
                                          "%3 % of the limit, at most %4 s) and red at %1.")
                                    .arg(at, amber, share, most));
}

// Reads greyed controls as well. Both quorum numbers are therefore kept whichever button is
// chosen, and switching from units to percent and back does not lose the count.
voting::VoteRules RulesDialog::shownRules() const
{
    voting::VoteRules r;
    r.decide = decideBox->isChecked();
    // None is what remains when neither of the other two buttons is checked, so quorumNoneButton
    // itself need not be asked.
    r.quorum = quorumUnitsButton->isChecked()     ? voting::Quorum::Units
               : quorumPercentButton->isChecked() ? voting::Quorum::Percent
                                                  : voting::Quorum::None;
    r.quorumUnits = quorumUnitsEdit->value();
    r.quorumPercent = quorumPercentEdit->value();
    r.majority = voting::Majority(majorityList->currentData().toInt());
    r.base = voting::Base(baseList->currentData().toInt());
    r.signedInOnly = signedInOnlyBox->isChecked();
    r.ballot = namedBallotButton->isChecked() ? voting::Ballot::Named : voting::Ballot::Secret;
    return r;
}

// An unticked box leaves its total absent, whatever number the greyed edit holds. A ticked box at
// 0 passes a total of 0, which is not the same as absent.
conference::SpeechBudgets::Budgets RulesDialog::shownBudgets() const
{
    conference::SpeechBudgets::Budgets b;
    if (participantBudgetBox->isChecked())
        b.participant = participantBudgetEdit->value();
    if (organizationBudgetBox->isChecked())
        b.organization = organizationBudgetEdit->value();
    return b;
}

void RulesDialog::storeAndClose()
{
    // Both pages in one change: Sys.ini never holds half of what was set, and nothing is
    // taken unless all of it was stored.
    const bool stored = guarded(notifier_, [this] {
        rules_.change(shownRules(), limitEdit->value(), autoCloseBox->isChecked(), shownBudgets());
    });
    // After a failure the controls keep what was typed, so the operator can correct it and press
    // OK again; a total of 1500:00, or 90000 s, lies past 24 h and ends this way.
    if (stored)
        accept();
}

}  // namespace tavenra::ui

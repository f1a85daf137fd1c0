/*
 * Edits the voting rules and the speaking time limit on two tabs and stores both together.
 * showPage() loads the current values into the controls, and from then on each edit runs through
 * enableControls() or showWarnings(), which update what is usable, the warnings, the note and the
 * height. Edits live in the controls alone until OkButtonClick() gathers them, writes them to the
 * settings and then hands them to the rule book and the speaking time. Cancelling needs no undo,
 * because the next showPage() loads the values in force again.
 */
#include "ui/tfrmrules.h"

#include "base/guard.h"
#include "conference/speakingtime.h"
#include "settings/sysini.h"
#include "ui/captions.h"
#include "ui/clockspinbox.h"
#include "voting/rulebook.h"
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

const std::initializer_list<Caption> captions = {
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
    {"OkButton", "确定", "OK"},
    {"CancelButton", "取消", "Cancel"},
};

// The limit moves in steps fine enough for short limits.
constexpr int LimitStepSeconds = 10;

// Creates a child owned by its parent and gives it its object name. Where a widget takes its text
// from the captions table, the name must match the row there.
template <typename W>
W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A word-wrapped label in muted grey for explanations. Its height depends on the width it gets,
// which is why the dialog has fitHeight().
QLabel *note(QWidget *parent, const char *name)
{
    auto *l = named<QLabel>(parent, name);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x55, 0x5f, 0x6d));
    l->setPalette(p);
    return l;
}

}  // namespace

TfrmRules::TfrmRules(const LanguageState &language, voting::RuleBook &ruleBook,
                     const voting::VoteProcedure &voteProcedure,
                     conference::SpeakingTime &speakingTime, settings::SysIni &sysIni,
                     Notifier &notifier, QWidget *parent)
    : QDialog(parent), language_(language), ruleBook_(ruleBook), vote_(voteProcedure),
      speakingTime_(speakingTime), sysIni_(sysIni), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmRules"));
    setModal(false);

    Pages = named<QTabWidget>(this, "Pages");

    // The vote.
    auto *votePage = named<QWidget>(Pages, "RulesVotePage");
    DecideBox = named<QCheckBox>(votePage, "DecideBox");
    QFont bold = DecideBox->font();
    bold.setBold(true);
    DecideBox->setFont(bold);

    // Qt makes radio buttons with the same parent exclusive. Parenting them to their own group box
    // keeps the quorum choice independent of the ballot choice.
    QuorumBox = named<QGroupBox>(votePage, "QuorumBox");
    QuorumNone = named<QRadioButton>(QuorumBox, "QuorumNone");
    QuorumUnits = named<QRadioButton>(QuorumBox, "QuorumUnits");
    QuorumUnitsEdit = named<QSpinBox>(QuorumBox, "QuorumUnitsEdit");
    // The range starts at 1, as having no quorum is expressed by QuorumNone and not by a zero.
    QuorumUnitsEdit->setRange(1, voting::MaxQuorumUnits);
    QuorumPercent = named<QRadioButton>(QuorumBox, "QuorumPercent");
    QuorumPercentEdit = named<QSpinBox>(QuorumBox, "QuorumPercentEdit");
    QuorumPercentEdit->setRange(1, voting::MaxQuorumPercent);
    QuorumPercentEdit->setSuffix(QStringLiteral(" %"));
    auto *quorum = new QGridLayout(QuorumBox);
    quorum->addWidget(QuorumNone, 0, 0, 1, 3);
    quorum->addWidget(QuorumUnits, 1, 0);
    quorum->addWidget(QuorumUnitsEdit, 1, 1);
    quorum->addWidget(named<QLabel>(QuorumBox, "QuorumUnitsLabel"), 1, 2);
    quorum->addWidget(QuorumPercent, 2, 0);
    quorum->addWidget(QuorumPercentEdit, 2, 1);
    quorum->addWidget(named<QLabel>(QuorumBox, "QuorumPercentLabel"), 2, 2);
    quorum->addWidget(note(QuorumBox, "QuorumNote"), 3, 0, 1, 3);
    quorum->setColumnStretch(2, 1);

    MajorityBox = named<QGroupBox>(votePage, "MajorityBox");
    MajorityList = named<QComboBox>(MajorityBox, "MajorityList");
    using voting::Majority;
    for (Majority m :
         {Majority::Simple, Majority::Absolute, Majority::TwoThirds, Majority::ThreeQuarters}) {
        // Both arrays are indexed by the enumerator's value, so Simple to ThreeQuarters must have
        // the values 0 to 3 in this order. A new majority needs an entry in each array and in the
        // loop's list.
        static const char *const zh[] = {"（赞成多于反对）", "（赞成超过基数的一半）",
                                         "（赞成不少于基数的三分之二）",
                                         "（赞成不少于基数的四分之三）"};
        static const char *const en[] = {" (more for option 1 than for option 2)",
                                         " (option 1 more than half the base)",
                                         " (option 1 at least two thirds of the base)",
                                         " (option 1 at least three quarters of the base)"};
        const int i = int(m);
        // The enumerator is stored as item data, so loading and reading the choice do not depend
        // on its position in the list.
        MajorityList->addItem(voting::majorityName(m, language_) + language_.text(zh[i], en[i]), i);
    }
    BaseList = named<QComboBox>(MajorityBox, "BaseList");
    using voting::Base;
    for (Base b : {Base::Cast, Base::Present, Base::Panel}) {
        // As above, Cast, Present and Panel must be 0, 1 and 2 to pick their own explanations.
        static const char *const zh[] = {"（赞成＋反对＋弃权）", "（同法定人数的出席）",
                                         "（话筒面板上的单元）"};
        static const char *const en[] = {" (options 1 to 3)", " (as the quorum counts them)",
                                         " (on the microphone panel)"};
        const int i = int(b);
        QString name = voting::baseName(b, language_);
        // The name opens the entry, so in English it gets a capital. An empty name has no first
        // character to change, hence the test.
        if (!name.isEmpty() && language_.english())
            name[0] = name[0].toUpper();
        BaseList->addItem(name + language_.text(zh[i], en[i]), i);
    }
    auto *majority = new QFormLayout(MajorityBox);
    majority->addRow(named<QLabel>(MajorityBox, "MajorityLabel"), MajorityList);
    majority->addRow(named<QLabel>(MajorityBox, "BaseLabel"), BaseList);

    SignedInOnlyBox = named<QCheckBox>(votePage, "SignedInOnlyBox");

    BallotBox = named<QGroupBox>(votePage, "BallotBox");
    BallotSecret = named<QRadioButton>(BallotBox, "BallotSecret");
    BallotNamed = named<QRadioButton>(BallotBox, "BallotNamed");
    auto *ballot = new QHBoxLayout(BallotBox);
    ballot->addWidget(BallotSecret);
    ballot->addWidget(BallotNamed);
    ballot->addStretch(1);

    RulesWarning = named<QLabel>(votePage, "RulesWarning");
    // The warnings are joined with line breaks, which plain text keeps and rich text would fold
    // into spaces.
    RulesWarning->setTextFormat(Qt::PlainText);
    RulesWarning->setWordWrap(true);
    RulesWarning->setStyleSheet(
        QStringLiteral("QLabel { color: #7A4700; background: #FFF4D6; border: 1px solid #E0B050; "
                       "padding: 6px; }"));
    RulesWarning->hide();

    auto *vote = new QVBoxLayout(votePage);
    vote->addWidget(DecideBox);
    vote->addWidget(QuorumBox);
    vote->addWidget(MajorityBox);
    vote->addWidget(SignedInOnlyBox);
    vote->addWidget(BallotBox);
    vote->addWidget(RulesWarning);
    vote->addWidget(note(votePage, "VoteRulesNote"));
    vote->addStretch(1);
    // The tab starts without a title; the text for it is in the captions table under the page's
    // object name.
    Pages->addTab(votePage, QString());

    // The speech.
    auto *speechPage = named<QWidget>(Pages, "RulesSpeechPage");
    LimitEdit = named<ClockSpinBox>(speechPage, "LimitEdit");
    LimitEdit->setRange(0, conference::SpeakingTime::MaxLimitSeconds);
    LimitEdit->setSingleStep(LimitStepSeconds);
    // Qt shows this text in place of the number at the minimum of the range, so 0 reads as no
    // limit. Raising the minimum would move the text to another value.
    LimitEdit->setSpecialValueText(language_.text("不限", "none"));
    AutoCloseBox = named<QCheckBox>(speechPage, "AutoCloseBox");
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(named<QLabel>(speechPage, "LimitLabel"));
    limitRow->addWidget(LimitEdit);
    limitRow->addStretch(1);
    SpeechNote = note(speechPage, "SpeechNote");
    auto *speech = new QVBoxLayout(speechPage);
    speech->addLayout(limitRow);
    speech->addWidget(AutoCloseBox);
    speech->addWidget(SpeechNote);
    speech->addStretch(1);
    Pages->addTab(speechPage, QString());

    OkButton = named<QPushButton>(this, "OkButton");
    CancelButton = named<QPushButton>(this, "CancelButton");
    OkButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    // Has to follow the creation of the widgets, since the table refers to them by object name.
    applyCaptions(this, captions, language_.english());
    resize(language_.english() ? 600 : 500, 540);

    connect(OkButton, &QPushButton::clicked, this, &TfrmRules::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // These controls decide whether others are usable, so they go to enableControls(), which also
    // refreshes the warnings. The ballot, the base and the quorum numbers affect no other control
    // and go straight to showWarnings().
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             DecideBox, QuorumNone, QuorumUnits, QuorumPercent, SignedInOnlyBox})
        connect(b, &QAbstractButton::toggled, this, &TfrmRules::enableControls);
    connect(MajorityList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TfrmRules::enableControls);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{BallotSecret, BallotNamed})
        connect(b, &QAbstractButton::toggled, this, &TfrmRules::showWarnings);
    connect(BaseList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TfrmRules::showWarnings);
    for (QSpinBox *box : {QuorumUnitsEdit, QuorumPercentEdit})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &TfrmRules::showWarnings);
    // The limit drives both the auto-close box and the speech note, and enableControls() updates
    // the two.
    connect(LimitEdit, qOverload<int>(&QSpinBox::valueChanged), this, &TfrmRules::enableControls);
    loadSettings();
}

void TfrmRules::showPage(Page page)
{
    // Reloading drops edits left from a cancelled visit, and also unsaved edits if the dialog is
    // already open.
    loadSettings();
    // The Page values must match the order of the addTab() calls: 0 for the vote, 1 for the
    // speech.
    Pages->setCurrentIndex(int(page));
    show();
    raise();
    activateWindow();
}

// Copies the rules and the limit in force into the controls. The setters fire the connected slots
// along the way, so warnings may be worked out from half-loaded controls until the last call here
// puts them right.
void TfrmRules::loadSettings()
{
    const voting::VoteRules &r = ruleBook_.rules();
    DecideBox->setChecked(r.decide);
    // Qt ignores unchecking the selected button of an exclusive group; the selection moves when
    // another one is checked. This works because the quorum equals one of the three values.
    QuorumNone->setChecked(r.quorum == voting::Quorum::None);
    QuorumUnits->setChecked(r.quorum == voting::Quorum::Units);
    QuorumPercent->setChecked(r.quorum == voting::Quorum::Percent);
    QuorumUnitsEdit->setValue(r.quorumUnits);
    QuorumPercentEdit->setValue(r.quorumPercent);
    // findData() gives -1 for a value not in the list, which would leave the box without a
    // selection.
    MajorityList->setCurrentIndex(MajorityList->findData(int(r.majority)));
    BaseList->setCurrentIndex(BaseList->findData(int(r.base)));
    SignedInOnlyBox->setChecked(r.signedInOnly);
    BallotSecret->setChecked(r.ballot == voting::Ballot::Secret);
    BallotNamed->setChecked(r.ballot == voting::Ballot::Named);
    LimitEdit->setValue(speakingTime_.limitSeconds());
    AutoCloseBox->setChecked(speakingTime_.autoClose());
    // Qt signals a change only when a value differs. If the controls already held these values, no
    // slot has run, so the state is refreshed here explicitly.
    enableControls();
}

void TfrmRules::enableControls()
{
    const bool decide = DecideBox->isChecked();
    // Disabling a group box disables its children too, but Qt remembers their own setting. The
    // number boxes set below therefore stay off while decide is off, and return with the group if
    // their radio button is chosen.
    QuorumBox->setEnabled(decide);
    MajorityBox->setEnabled(decide);
    SignedInOnlyBox->setEnabled(decide);
    QuorumUnitsEdit->setEnabled(QuorumUnits->isChecked());
    QuorumPercentEdit->setEnabled(QuorumPercent->isChecked());
    // A simple majority compares the first two options only: it has no base.
    BaseList->setEnabled(MajorityList->currentData().toInt() != int(voting::Majority::Simple));
    // Without a limit there is nothing to close at.
    AutoCloseBox->setEnabled(LimitEdit->value() > 0);
    // The texts are set before the height is measured. showWarnings() fits the height itself, but
    // the speech note changes after that, so the last call is needed as well.
    showWarnings();
    showSpeechNote();
    fitHeight();
}

void TfrmRules::fitHeight()
{
    // Wrapped notes and warnings need more height as they grow; the dialog grows with them
    // rather than squeezing them (it is never made smaller behind the operator's back).
    QLayout *l = layout();
    // Without a layout, or with one whose height does not depend on the width, there is nothing to
    // work out.
    if (!l || !l->hasHeightForWidth())
        return;
    // Asks what height the layout needs at the present width. At 500 by 540, a need of 580 makes
    // the dialog 500 by 580, while a need of 500 changes nothing.
    const int wanted = l->totalHeightForWidth(width());
    if (wanted > height())
        resize(width(), wanted);
}

void TfrmRules::showWarnings()
{
    // The rules passed are those on screen, not those in force, so the operator sees the
    // consequences before pressing OK.
    const QStringList warnings = vote_.ruleWarnings(shownRules());
    RulesWarning->setText(warnings.join(QLatin1Char('\n')));
    RulesWarning->setVisible(!warnings.isEmpty());
    fitHeight();
}

// Explains how the microphone button changes colour, with actual times if a limit is set and in
// general terms if not. The percentage and the cap come from SpeakingTime's constants, so the text
// follows them when they change.
void TfrmRules::showSpeechNote()
{
    using conference::SpeakingTime;
    const QString shown = language_.text("打开的话筒按钮上显示已发言的时间。",
                                         "The button of each open microphone shows how long it "
                                         "has been open. ");
    const QString share = QString::number(SpeakingTime::WarningPercent);
    const QString most = QString::number(SpeakingTime::MaxWarningSeconds);
    const int limit = LimitEdit->value();
    if (limit <= 0) {
        // arg() applies to the second text alone, before it is joined to the first. There %1 is
        // the percentage and %2 the cap in seconds; the lone percent sign is printed as it is.
        SpeechNote->setText(shown + language_
                                        .text("设了限时后，按钮在限时的最后 %1%（最多 %2 秒）"
                                              "变黄，到时变红。",
                                              "With a limit, it turns amber for the last %1 % "
                                              "of it (at most %2 s) and red at the limit.")
                                        .arg(share, most));
        return;
    }
    const QString at = SpeakingTime::clockText(limit);
    // Amber begins the warning period before the limit. For a limit of 300 s with a warning period
    // of 30 s, that is at 270 s.
    const QString amber = SpeakingTime::clockText(limit - SpeakingTime::warningSecondsOf(limit));
    // Here %1 is the limit and appears twice, %2 the start of amber, %3 the percentage and %4 the
    // cap. A translation must keep this numbering.
    SpeechNote->setText(shown + language_
                                    .text("限时 %1：按钮在 %2 变黄（限时的最后 %3%，最多 %4 秒），"
                                          "在 %1 变红。",
                                          "With a limit of %1 it turns amber at %2 (the last "
                                          "%3 % of the limit, at most %4 s) and red at %1.")
                                    .arg(at, amber, share, most));
}

// Reads the controls into a rule set without storing it; both the warnings and OK use it. Disabled
// controls are read as well, so switching the decision off does not lose the quorum or majority
// settings.
voting::VoteRules TfrmRules::shownRules() const
{
    voting::VoteRules r;
    r.decide = DecideBox->isChecked();
    // QuorumNone is not asked: it is what remains when neither of the other two is checked.
    r.quorum = QuorumUnits->isChecked()     ? voting::Quorum::Units
               : QuorumPercent->isChecked() ? voting::Quorum::Percent
                                            : voting::Quorum::None;
    // Both numbers are taken whichever kind of quorum is chosen, so the unused one keeps its value
    // for a later switch.
    r.quorumUnits = QuorumUnitsEdit->value();
    r.quorumPercent = QuorumPercentEdit->value();
    // Turns the item data back into the enumerator it was made from in the constructor.
    r.majority = voting::Majority(MajorityList->currentData().toInt());
    r.base = voting::Base(BaseList->currentData().toInt());
    r.signedInOnly = SignedInOnlyBox->isChecked();
    r.ballot = BallotNamed->isChecked() ? voting::Ballot::Named : voting::Ballot::Secret;
    return r;
}

void TfrmRules::OkButtonClick()
{
    // The order in the lambda is what keeps the file and the running program in step: collect,
    // write, then take. If the write throws, neither take() is reached and the old rules stay in
    // force.
    const bool stored = guarded(notifier_, [this] {
        // Both pages in one write: Sys.ini never holds half of what was set, and nothing is
        // taken unless all of it was stored.
        settings::SysIni::RuleValues values;
        // toStore() receives values to fill and returns the rules to take later. The speaking time
        // adds to the same collection, which is how both pages end up in a single write.
        const voting::VoteRules rules = ruleBook_.toStore(shownRules(), values);
        const conference::SpeakingTime::Limit limit =
            speakingTime_.toStore(LimitEdit->value(), AutoCloseBox->isChecked(), values);
        // With no values collected the file is left alone, but the rules and the limit are still
        // taken.
        if (!values.empty())
            sysIni_.setRules(values);
        ruleBook_.take(rules);
        speakingTime_.take(limit);
    });
    // After a failure the dialog stays open with the edits in place, so OK can be tried again.
    if (stored)
        accept();
}

}  // namespace tavenra::ui

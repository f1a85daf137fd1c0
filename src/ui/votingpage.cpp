/*
 * Builds the voting page: the operator's settings and buttons on the left, the running vote with
 * its lines and charts on the right, the meeting title above both. Edits flow from the text fields
 * to the stored vote texts on every change, and startVote reads the same fields to start the vote.
 * What the vote produces comes back through the view that the constructor binds to it, not through
 * return values. Buttons act on the vote or on the results, or are passed on as signals for the
 * page's owner. Starting, storing, announcing and saving run inside guarded with the notifier. The
 * texts object is optional: until it is set, the fields work but nothing is loaded or stored.
 */
#include "ui/votingpage.h"

#include "base/guard.h"
#include "ui/captions.h"
#include "ui/lineholder.h"
#include "ui/place.h"
#include "voting/votetexts.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValidator>

namespace tavenra::ui {

namespace {

// Each entry gives a widget's name, its Chinese caption and its English one. The names are those
// passed to named and line in the constructor, so renaming a widget there means changing it here
// too. Lines without an entry, such as Label2 or DecisionLine, get their text only from code.
const std::initializer_list<Caption> votingPageCaptions = {
    {"Label5", "表决大会", "Voting"},
    {"GroupBox5", "数据显示方式", "Statistics indicating"},
    {"RadioButton1", "圆形显示", "Circle chart"},
    {"RadioButton2", "柱形显示", "Bar chart"},
    {"Label6", "选择时间  单位:秒", "Time (second)"},
    {"Label10", "表决的内容", "Voting content"},
    {"Label7", "1/赞成/+", "1/Agree/+"},
    {"Label8", "2/反对/-", "2/ Disagree /-"},
    {"Label9", "3/弃权/0", "3/ Abstain /0"},
    {"Button1", "发起表决", "Voting"},
    {"Button24", "签到", "Sign in"},
    {"Button7", "下发表决结果", "Voting result announcement"},
    {"Button8", "停止下发结果", "Stop voting result announcement"},
    {"Button3", "保存", "Save"},
    {"Button20", "投影", "Project"},
    {"Label20", "投影字体：", "Character of project"},
    {"RulesButton", "表决规则…", "Voting rules…"},
    {"ProjectSeatPlanBox", "投影座位图", "Seat plan on the projection"},
};

// The decision under the result line, in the colour of its outcome.
const char *const DecisionStyle = "QLabel[outcome=\"adopted\"] { color: #1E7B34; }"
                                  "QLabel[outcome=\"rejected\"] { color: #B3261E; }"
                                  "QLabel[outcome=\"noquorum\"] { color: #A35F00; }";

// Makes a centred, wrapping label for the result side and the meeting title. Plain text is set
// because titles and options are typed by the operator: a title such as "<b>Budget" must appear
// with its tag, where QLabel's automatic format could take it for markup.
QLabel *line(QWidget *parent, const char *name, int pointSize, bool bold)
{
    auto *l = named<QLabel>(parent, name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A vote text is one line of Sys.ini: a line break pasted or set into the field becomes a
// blank there and then, so it never reaches the file (where it would start a line of its own).
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Repairs the input instead of refusing it, so the answer is Acceptable whatever was typed.
    // The cursor is placed by converting the part left of it separately: it then stays behind the
    // same characters even if the conversion changes the length of the text before it.
    State validate(QString &input, int &pos) const override
    {
        const QString fixed = settings::oneLine(input);
        if (fixed != input) {
            pos = int(settings::oneLine(input.left(pos)).size());
            input = fixed;
        }
        return Acceptable;
    }
};

}  // namespace

VotingPage::VotingPage(const LanguageState &language, voting::VoteProcedure &vote,
                       voting::Results &results, Notifier &notifier, QWidget *parent)
    : QWidget(parent), language_(language), vote_(vote), results_(results), notifier_(notifier)
{
    setObjectName(QStringLiteral("VotingPage"));

    // Left: what the operator sets before a vote, and what is done with its result.
    auto *settingsBox = new QWidget(this);
    settingsBox->setFixedWidth(300);
    auto *form = new QVBoxLayout(settingsBox);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(4);
    titleLabel = named<QLabel>(settingsBox, "Label10");
    titleEdit = named<QLineEdit>(settingsBox, "Edit4");
    option1Label = named<QLabel>(settingsBox, "Label7");
    option1Edit = named<QLineEdit>(settingsBox, "Edit1");
    option2Label = named<QLabel>(settingsBox, "Label8");
    option2Edit = named<QLineEdit>(settingsBox, "Edit2");
    option3Label = named<QLabel>(settingsBox, "Label9");
    option3Edit = named<QLineEdit>(settingsBox, "Edit3");
    durationLabel = named<QLabel>(settingsBox, "Label6");
    durationBox = named<QSpinBox>(settingsBox, "SpinEdit3");
    // The range comes before the value, since setValue clamps to the range in force at that
    // moment.
    durationBox->setRange(voting::VoteProcedure::MinSeconds, voting::VoteProcedure::MaxSeconds);
    durationBox->setValue(DefaultSeconds);
    // A click on the start button takes the focus first, and the box puts its own reading on
    // what was typed as it loses it: by default the previous value (a typed "1" or an emptied
    // box would run the vote for 30 s). The nearest value in range is what the operator meant.
    durationBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // The order of this list is the order on the page from top to bottom, each label above its
    // field. The casts give the braced list a single element type, which it needs to be deduced.
    for (QWidget *w : {static_cast<QWidget *>(titleLabel), static_cast<QWidget *>(titleEdit),
                       static_cast<QWidget *>(option1Label), static_cast<QWidget *>(option1Edit),
                       static_cast<QWidget *>(option2Label), static_cast<QWidget *>(option2Edit),
                       static_cast<QWidget *>(option3Label), static_cast<QWidget *>(option3Edit),
                       static_cast<QWidget *>(durationLabel), static_cast<QWidget *>(durationBox)})
        form->addWidget(w);

    startButton = named<QPushButton>(settingsBox, "Button1");
    signInButton = named<QPushButton>(settingsBox, "Button24");
    startButton->setMinimumHeight(36);
    signInButton->setMinimumHeight(36);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(startButton);
    startRow->addWidget(signInButton);
    form->addSpacing(6);
    form->addLayout(startRow);

    chartModeGroup = named<QGroupBox>(settingsBox, "GroupBox5");
    pieButton = named<QRadioButton>(chartModeGroup, "RadioButton1");
    barButton = named<QRadioButton>(chartModeGroup, "RadioButton2");
    // The pie is the starting choice and must agree with the charts below, where the bar chart
    // starts hidden. The two radio buttons share a parent, so checking one unchecks the other.
    pieButton->setChecked(true);
    auto *modeRow = new QHBoxLayout(chartModeGroup);
    modeRow->addWidget(pieButton);
    modeRow->addWidget(barButton);
    form->addSpacing(6);
    form->addWidget(chartModeGroup);

    announceButton = named<QPushButton>(settingsBox, "Button7");
    stopAnnouncingButton = named<QPushButton>(settingsBox, "Button8");
    saveButton = named<QPushButton>(settingsBox, "Button3");
    projectButton = named<QPushButton>(settingsBox, "Button20");
    rulesButton = named<QPushButton>(settingsBox, "RulesButton");
    form->addWidget(rulesButton);
    form->addWidget(announceButton);
    form->addWidget(stopAnnouncingButton);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(saveButton);
    saveRow->addWidget(projectButton);
    form->addLayout(saveRow);
    projectSeatPlanBox = named<QCheckBox>(settingsBox, "ProjectSeatPlanBox");
    form->addWidget(projectSeatPlanBox);

    titleSizeLabel = named<QLabel>(settingsBox, "Label20");
    titleSizeSlider = named<QSlider>(settingsBox, "TrackBar1");
    titleSizeSlider->setOrientation(Qt::Horizontal);
    titleSizeSlider->setRange(15, 50);
    // Set before the signal is connected, so this starting size of 22 is not announced through
    // projectionTitleSizeChanged; listeners hear of later changes only.
    titleSizeSlider->setValue(22);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(titleSizeLabel);
    sizeRow->addWidget(titleSizeSlider, 1);
    form->addLayout(sizeRow);
    // Takes up the spare height, so the controls stay together at the top when the window grows.
    form->addStretch(1);

    // Right: the vote as it runs.
    auto *resultBox = new QWidget(this);
    auto *result = new QVBoxLayout(resultBox);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(2);
    titleLine = line(resultBox, "Label5", 16, true);
    resultLine = line(resultBox, "Label2", 12, true);
    decisionLine = line(resultBox, "DecisionLine", 12, true);
    decisionLine->setStyleSheet(QLatin1String(DecisionStyle));
    // There is no decision before the first vote. The line sits directly in the layout, so while
    // hidden it takes no height and the charts get the room.
    decisionLine->hide();
    statusLine = line(resultBox, "Label1", 14, true);
    clockLine = line(resultBox, "Label4", 10, false);
    auto *charts = new QGridLayout;
    QChartView *pieChart = makePieChart(resultBox, "Chart1", "Series1", &view_.pieSeries);
    QChartView *barChart = makeBarChart(resultBox, "Chart2", "Series2", &view_.barSeries);
    barChart->hide();
    // Both charts share one grid cell, so the visible one fills the whole area. Showing both at
    // once would draw them over each other.
    charts->addWidget(pieChart, 0, 0);
    charts->addWidget(barChart, 0, 0);
    result->addWidget(titleLine);
    result->addWidget(new LineHolder(resultLine, resultBox));
    result->addWidget(decisionLine);
    result->addLayout(charts, 1);
    result->addWidget(new LineHolder(statusLine, resultBox));
    result->addWidget(clockLine);

    // This assignment replaces all of view_, including the series pointers that the two chart
    // makers wrote into it above. It has to come before bindVoteView, which is given the finished
    // view.
    view_ = VoteView::of(titleLine, resultLine, decisionLine, statusLine, clockLine, pieChart,
                         barChart);

    // The meeting's title stands above everything.
    meetingTitle = line(this, "Label3", 20, true);
    meetingTitle->setText(QStringLiteral("xxxx"));
    auto *columns = new QHBoxLayout;
    columns->addWidget(settingsBox);
    columns->addWidget(resultBox, 1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 6, 10, 6);
    page->addWidget(meetingTitle);
    page->addLayout(columns, 1);

    // The Chinese captions go on first, as the base that applyLanguage may then replace. Both come
    // before the vote is bound because Label5 is titleLine, which has a caption here and is also
    // one of the lines the vote is drawn into.
    applyCaptions(this, votingPageCaptions, false);
    applyLanguage(language_.english());
    bindVoteView(vote_, view_, this);

    // The mode buttons use clicked, which setChecked does not emit, so showPie and showBar can
    // check their button without being called again.
    connect(startButton, &QPushButton::clicked, this, &VotingPage::startVote);
    connect(pieButton, &QRadioButton::clicked, this, &VotingPage::showPie);
    connect(barButton, &QRadioButton::clicked, this, &VotingPage::showBar);
    connect(announceButton, &QPushButton::clicked, this, &VotingPage::announce);
    connect(stopAnnouncingButton, &QPushButton::clicked, this, &VotingPage::stopAnnouncing);
    connect(saveButton, &QPushButton::clicked, this, &VotingPage::savePicture);
    // Connected signal to signal: the page opens no window itself and leaves that to whoever
    // listens.
    connect(projectButton, &QPushButton::clicked, this, &VotingPage::projectClicked);
    connect(signInButton, &QPushButton::clicked, this, &VotingPage::signInClicked);
    connect(rulesButton, &QPushButton::clicked, this, &VotingPage::rulesClicked);
    connect(projectSeatPlanBox, &QCheckBox::toggled, this, &VotingPage::projectSeatPlanToggled);
    connect(titleSizeSlider, &QSlider::valueChanged, this, &VotingPage::projectionTitleSizeChanged);
    // One validator serves all four fields because it keeps no state. The page owns it; a line
    // edit does not take ownership. It runs before textChanged is emitted, so writeVoteText reads
    // text whose line breaks are already blanks.
    auto *oneLine = new OneLineValidator(this);
    for (QLineEdit *e : {titleEdit, option1Edit, option2Edit, option3Edit})
        e->setValidator(oneLine);
    connect(option1Edit, &QLineEdit::textChanged, this, &VotingPage::option1Changed);
    connect(option2Edit, &QLineEdit::textChanged, this, &VotingPage::option2Changed);
    connect(option3Edit, &QLineEdit::textChanged, this, &VotingPage::option3Changed);
    connect(titleEdit, &QLineEdit::textChanged, this, &VotingPage::titleChanged);
}

void VotingPage::applyLanguage(bool english)
{
    // False changes nothing: it does not bring the Chinese captions back over English ones.
    if (english)
        applyCaptions(this, votingPageCaptions, true);
}

void VotingPage::setMeetingTitle(const QString &title) { meetingTitle->setText(title); }

// Empties just these two lines; the title, decision and clock lines and the charts keep what they
// show.
void VotingPage::clearLines()
{
    statusLine->clear();
    resultLine->clear();
}

void VotingPage::loadVoteTexts()
{
    if (!texts_)
        return;
    const voting::VoteTexts &texts = *texts_;
    QLineEdit *const edits[] = {titleEdit, option1Edit, option2Edit, option3Edit};
    // textChanged is also emitted for setText, so without the block each field filled here would
    // be written straight back through writeVoteText. The validator is no signal and still works
    // on the loaded text.
    for (QLineEdit *e : edits)
        e->blockSignals(true);
    titleEdit->setText(texts.title());
    option1Edit->setText(texts.option(1));
    option2Edit->setText(texts.option(2));
    option3Edit->setText(texts.option(3));
    for (QLineEdit *e : edits)
        e->blockSignals(false);
    // Filling is not a change: the file is written only when the operator edits a text, so
    // a start never rewrites Sys.ini (nor stores the defaults of this start's language).
}

// Stores the one field that changed and leaves the other three alone. It runs on every change, so
// typing "abc" letter by letter stores "a", "ab" and "abc" in turn. Without a texts object the
// text simply stays in the field, where startVote still finds it.
void VotingPage::writeVoteText(QLineEdit *edit)
{
    if (!texts_)
        return;
    guarded(notifier_, [&] {
        if (edit == titleEdit)
            texts_->setTitle(edit->text());
        else if (edit == option1Edit)
            texts_->setOption(1, edit->text());
        else if (edit == option2Edit)
            texts_->setOption(2, edit->text());
        else if (edit == option3Edit)
            texts_->setOption(3, edit->text());
    });
}

void VotingPage::option1Changed() { writeVoteText(option1Edit); }
void VotingPage::option2Changed() { writeVoteText(option2Edit); }
void VotingPage::option3Changed() { writeVoteText(option3Edit); }
void VotingPage::titleChanged() { writeVoteText(titleEdit); }

void VotingPage::startVote()
{
    guarded(notifier_, [this] {
        // What is typed counts, even when the box has not taken it yet ("1" is below its
        // range, so the box would keep its previous value): brought into the range, and an
        // emptied box counts as the shortest vote. The box then shows what the vote uses.
        bool number = false;
        // cleanText is what stands in the box, while value() could still be the earlier number. An
        // empty box makes toInt fail, number stays false and MinSeconds is used; a typed 1
        // converts, and qBound lifts it to MinSeconds as well.
        const int typed = durationBox->cleanText().trimmed().toInt(&number);
        const int seconds = number ? qBound(voting::VoteProcedure::MinSeconds, typed,
                                            voting::VoteProcedure::MaxSeconds)
                                   : voting::VoteProcedure::MinSeconds;
        durationBox->setValue(seconds);
        // The texts come from the fields, not from the stored ones, so a vote runs with what is on
        // the screen even if storing it failed.
        vote_.start(titleEdit->text(), option1Edit->text(), option2Edit->text(),
                    option3Edit->text(), seconds);
    });
}

// Checks the button as well, so a call from code leaves the page in the same state as a click.
// Which chart is visible is not changed here but left to the vote's mode.
void VotingPage::showPie()
{
    pieButton->setChecked(true);
    vote_.pieMode();
}

void VotingPage::showBar()
{
    barButton->setChecked(true);
    vote_.barMode();
}

void VotingPage::announce()
{
    guarded(notifier_, [this] { results_.announce(); });
}

void VotingPage::stopAnnouncing()
{
    guarded(notifier_, [this] { results_.stopAnnouncing(); });
}

void VotingPage::savePicture()
{
    guarded(notifier_, [this] {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        // Grabs the whole top-level window that holds the page, not the page alone. The BMP is
        // built in memory, so results_ receives finished bytes and the title as it stands in the
        // field now, which may have been edited since the vote began.
        window()->grab().toImage().save(&buffer, "BMP");
        results_.savePicture(bmp, titleEdit->text());
    });
}

void VotingPage::setProjecting(bool shown)
{
    // Must come first, since setChecked has no effect on a button that is not checkable. A
    // checkable button also flips itself on each click, so this call sets it to the projection's
    // real state. It emits no clicked, hence no new projectClicked.
    projectButton->setCheckable(true);
    projectButton->setChecked(shown);
}

void VotingPage::setClock(const QString &now) { clockLine->setText(now); }

}  // namespace tavenra::ui

#include "ui/votingpage.h"

#include "base/guard.h"
#include "settings/sysini.h"
#include "ui/captions.h"
#include "ui/lineholder.h"
#include "ui/tform16.h"
#include "ui/tfrmqiandao.h"
#include "ui/tfrmrules.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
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

const std::initializer_list<Caption> captions = {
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
};

// The decision under the result line, in the colour of its outcome.
const char *const DecisionStyle = "QLabel[outcome=\"adopted\"] { color: #1E7B34; }"
                                  "QLabel[outcome=\"rejected\"] { color: #B3261E; }"
                                  "QLabel[outcome=\"noquorum\"] { color: #A35F00; }";

template <typename W>
W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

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
    Label10 = named<QLabel>(settingsBox, "Label10");
    Edit4 = named<QLineEdit>(settingsBox, "Edit4");
    Label7 = named<QLabel>(settingsBox, "Label7");
    Edit1 = named<QLineEdit>(settingsBox, "Edit1");
    Label8 = named<QLabel>(settingsBox, "Label8");
    Edit2 = named<QLineEdit>(settingsBox, "Edit2");
    Label9 = named<QLabel>(settingsBox, "Label9");
    Edit3 = named<QLineEdit>(settingsBox, "Edit3");
    Label6 = named<QLabel>(settingsBox, "Label6");
    SpinEdit3 = named<QSpinBox>(settingsBox, "SpinEdit3");
    SpinEdit3->setRange(voting::VoteProcedure::MinSeconds, voting::VoteProcedure::MaxSeconds);
    SpinEdit3->setValue(DefaultSeconds);
    // A click on the start button takes the focus first, and the box puts its own reading on
    // what was typed as it loses it: by default the previous value (a typed "1" or an emptied
    // box would run the vote for 30 s). The nearest value in range is what the operator meant.
    SpinEdit3->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    for (QWidget *w : {static_cast<QWidget *>(Label10), static_cast<QWidget *>(Edit4),
                       static_cast<QWidget *>(Label7), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Label8), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(Label9), static_cast<QWidget *>(Edit3),
                       static_cast<QWidget *>(Label6), static_cast<QWidget *>(SpinEdit3)})
        form->addWidget(w);

    Button1 = named<QPushButton>(settingsBox, "Button1");
    Button24 = named<QPushButton>(settingsBox, "Button24");
    Button1->setMinimumHeight(36);
    Button24->setMinimumHeight(36);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(Button1);
    startRow->addWidget(Button24);
    form->addSpacing(6);
    form->addLayout(startRow);

    GroupBox5 = named<QGroupBox>(settingsBox, "GroupBox5");
    RadioButton1 = named<QRadioButton>(GroupBox5, "RadioButton1");
    RadioButton2 = named<QRadioButton>(GroupBox5, "RadioButton2");
    RadioButton1->setChecked(true);
    auto *modeRow = new QHBoxLayout(GroupBox5);
    modeRow->addWidget(RadioButton1);
    modeRow->addWidget(RadioButton2);
    form->addSpacing(6);
    form->addWidget(GroupBox5);

    Button7 = named<QPushButton>(settingsBox, "Button7");
    Button8 = named<QPushButton>(settingsBox, "Button8");
    Button3 = named<QPushButton>(settingsBox, "Button3");
    Button20 = named<QPushButton>(settingsBox, "Button20");
    RulesButton = named<QPushButton>(settingsBox, "RulesButton");
    form->addWidget(RulesButton);
    form->addWidget(Button7);
    form->addWidget(Button8);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(Button3);
    saveRow->addWidget(Button20);
    form->addLayout(saveRow);

    Label20 = named<QLabel>(settingsBox, "Label20");
    TrackBar1 = named<QSlider>(settingsBox, "TrackBar1");
    TrackBar1->setOrientation(Qt::Horizontal);
    TrackBar1->setRange(15, 50);
    TrackBar1->setValue(22);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(Label20);
    sizeRow->addWidget(TrackBar1, 1);
    form->addLayout(sizeRow);
    form->addStretch(1);

    // Right: the vote as it runs.
    auto *resultBox = new QWidget(this);
    auto *result = new QVBoxLayout(resultBox);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(2);
    Label5 = line(resultBox, "Label5", 16, true);
    Label2 = line(resultBox, "Label2", 12, true);
    DecisionLine = line(resultBox, "DecisionLine", 12, true);
    DecisionLine->setStyleSheet(QLatin1String(DecisionStyle));
    DecisionLine->hide();
    Label1 = line(resultBox, "Label1", 14, true);
    Label4 = line(resultBox, "Label4", 10, false);
    auto *charts = new QGridLayout;
    QChartView *chart1 = makePieChart(resultBox, "Chart1", "Series1", &view_.Series1);
    QChartView *chart2 = makeBarChart(resultBox, "Chart2", "Series2", &view_.Series2);
    chart2->hide();
    charts->addWidget(chart1, 0, 0);
    charts->addWidget(chart2, 0, 0);
    result->addWidget(Label5);
    result->addWidget(new LineHolder(Label2, resultBox));
    result->addWidget(DecisionLine);
    result->addLayout(charts, 1);
    result->addWidget(new LineHolder(Label1, resultBox));
    result->addWidget(Label4);

    view_ = VoteView::of(Label5, Label2, DecisionLine, Label1, Label4, chart1, chart2);

    // The meeting's title stands above everything.
    Label3 = line(this, "Label3", 20, true);
    Label3->setText(QStringLiteral("xxxx"));
    auto *columns = new QHBoxLayout;
    columns->addWidget(settingsBox);
    columns->addWidget(resultBox, 1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 6, 10, 6);
    page->addWidget(Label3);
    page->addLayout(columns, 1);

    applyCaptions(this, captions, false);
    selectLanguage(language_.english());
    bindVoteView(vote_, view_, this);

    connect(Button1, &QPushButton::clicked, this, &VotingPage::Button1Click);
    connect(RadioButton1, &QRadioButton::clicked, this, &VotingPage::N24Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &VotingPage::N25Click);
    connect(Button7, &QPushButton::clicked, this, &VotingPage::SendBJData);
    connect(Button8, &QPushButton::clicked, this, &VotingPage::StopSendBJData);
    connect(Button3, &QPushButton::clicked, this, &VotingPage::N29Click);
    connect(Button20, &QPushButton::clicked, this, &VotingPage::Button20Click);
    connect(Button24, &QPushButton::clicked, this, &VotingPage::Button24Click);
    connect(RulesButton, &QPushButton::clicked, this, &VotingPage::RulesButtonClick);
    connect(TrackBar1, &QSlider::valueChanged, this, &VotingPage::TrackBar1Change);
    auto *oneLine = new OneLineValidator(this);
    for (QLineEdit *e : {Edit4, Edit1, Edit2, Edit3})
        e->setValidator(oneLine);
    connect(Edit1, &QLineEdit::textChanged, this, &VotingPage::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &VotingPage::Edit2Change);
    connect(Edit3, &QLineEdit::textChanged, this, &VotingPage::Edit3Change);
    connect(Edit4, &QLineEdit::textChanged, this, &VotingPage::Edit4Change);
}

void VotingPage::selectLanguage(bool english)
{
    if (english)
        applyCaptions(this, captions, true);
}

void VotingPage::setMeetingTitle(const QString &title) { Label3->setText(title); }

void VotingPage::clearLines()
{
    Label1->clear();
    Label2->clear();
}

void VotingPage::loadVoteTexts()
{
    if (!sysIni_)
        return;
    settings::SysIni &sysIni = *sysIni_;
    QLineEdit *const edits[] = {Edit4, Edit1, Edit2, Edit3};
    for (QLineEdit *e : edits)
        e->blockSignals(true);
    Edit4->setText(sysIni.voteTitle());
    Edit1->setText(sysIni.voteContent(1));
    Edit2->setText(sysIni.voteContent(2));
    Edit3->setText(sysIni.voteContent(3));
    for (QLineEdit *e : edits)
        e->blockSignals(false);
    // Filling is not a change: the file is written only when the operator edits a text, so
    // a start never rewrites Sys.ini (nor stores the defaults of this start's language).
}

void VotingPage::writeVoteText(QLineEdit *edit)
{
    if (!sysIni_)
        return;
    guarded(notifier_, [&] {
        if (edit == Edit4)
            sysIni_->setVoteTitle(edit->text());
        else if (edit == Edit1)
            sysIni_->setVoteContent(1, edit->text());
        else if (edit == Edit2)
            sysIni_->setVoteContent(2, edit->text());
        else if (edit == Edit3)
            sysIni_->setVoteContent(3, edit->text());
    });
}

void VotingPage::Edit1Change() { writeVoteText(Edit1); }
void VotingPage::Edit2Change() { writeVoteText(Edit2); }
void VotingPage::Edit3Change() { writeVoteText(Edit3); }
void VotingPage::Edit4Change() { writeVoteText(Edit4); }

void VotingPage::Button1Click()
{
    guarded(notifier_, [this] {
        // What is typed counts, even when the box has not taken it yet ("1" is below its
        // range, so the box would keep its previous value): brought into the range, and an
        // emptied box counts as the shortest vote. The box then shows what the vote uses.
        bool number = false;
        const int typed = SpinEdit3->cleanText().trimmed().toInt(&number);
        const int seconds = number ? qBound(voting::VoteProcedure::MinSeconds, typed,
                                            voting::VoteProcedure::MaxSeconds)
                                   : voting::VoteProcedure::MinSeconds;
        SpinEdit3->setValue(seconds);
        vote_.start(Edit4->text(), Edit1->text(), Edit2->text(), Edit3->text(), seconds);
    });
}

void VotingPage::N24Click()
{
    RadioButton1->setChecked(true);
    vote_.pieMode();
}

void VotingPage::N25Click()
{
    RadioButton2->setChecked(true);
    vote_.barMode();
}

void VotingPage::SendBJData()
{
    guarded(notifier_, [this] { results_.SendBJData(); });
}

void VotingPage::StopSendBJData()
{
    guarded(notifier_, [this] { results_.StopSendBJData(); });
}

void VotingPage::N29Click()
{
    guarded(notifier_, [this] {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        window()->grab().toImage().save(&buffer, "BMP");
        results_.savePicture(bmp, Edit4->text());
    });
}

void VotingPage::setProjection(TForm16 *projection)
{
    projection_ = projection;
    Button20->setCheckable(true);
    Button20->setChecked(projection->ProjectionShown == 1);
    connect(projection, &TForm16::shownChanged, Button20, &QPushButton::setChecked);
}

void VotingPage::Button20Click()
{
    if (projection_)
        projection_->Button20Click();
}

void VotingPage::TrackBar1Change(int position)
{
    if (projection_)
        projection_->setTitleSize(position);
}

void VotingPage::RulesButtonClick()
{
    if (rules_)
        rules_->showPage(TfrmRules::VotePage);
}

void VotingPage::Button24Click()
{
    if (!signIn_)
        return;
    signIn_->show();
    signIn_->raise();
    signIn_->activateWindow();
}

}  // namespace tavenra::ui

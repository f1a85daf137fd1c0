#include "ui/speechmodedialog.h"

#include "base/guard.h"
#include "ui/captions.h"
#include "ui/place.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
    {"", "工作模式设置", "Work Model Setup"},
    {"GroupBox1", "模式选择", "Work Model Select"},
    {"RadioButton1", "自由发言模式", "Free"},
    {"RadioButton2", "先进先出模式", "Fifo"},
    {"RadioButton3", "限制发言模式", "Limit"},
    {"CheckBox1", "主席专有", "主席专有"},
    {"CheckBox2", "主席提示音", "主席提示音"},
    {"CheckBox3", "静默模式", "静默模式"},
    {"Button1", "读取", "Check"},
    {"Button2", "设置", "Setup"},
};

}  // namespace

SpeechModeDialog::SpeechModeDialog(const LanguageState &language, conference::SpeechMode &mode,
                                   Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      language_(language), mode_(mode), notifier_(notifier)
{
    setObjectName(QStringLiteral("frnModelSet"));
    setFixedSize(407, 219);
    GroupBox1 = place<QGroupBox>(this, "GroupBox1", 16, 16, 361, 145);
    RadioButton1 = place<QRadioButton>(GroupBox1, "RadioButton1", 16, 24, 113, 17);
    RadioButton2 = place<QRadioButton>(GroupBox1, "RadioButton2", 16, 48, 113, 17);
    RadioButton3 = place<QRadioButton>(GroupBox1, "RadioButton3", 16, 72, 113, 17);
    Label1 = place<QLabel>(GroupBox1, "Label1", 16, 96, 169, 13);
    SpinEdit3 = place<QSpinBox>(GroupBox1, "SpinEdit3", 16, 112, 97, 22);
    Button1 = place<QPushButton>(GroupBox1, "Button1", 184, 104, 75, 25);
    Button2 = place<QPushButton>(GroupBox1, "Button2", 272, 104, 75, 25);
    // The option flags travel with the set command but are not the operator's to change.
    CheckBox1 = place<QCheckBox>(this, "CheckBox1", 200, 24, 100, 17);
    CheckBox2 = place<QCheckBox>(this, "CheckBox2", 200, 48, 100, 17);
    CheckBox3 = place<QCheckBox>(this, "CheckBox3", 200, 72, 100, 17);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        c->setVisible(false);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3})
        r->resize(160, 17);

    applyCaptions(this, captions, language_.english());

    const auto onChoice = [this](QRadioButton *button, conference::SpeechMode::Mode m) {
        connect(button, &QRadioButton::toggled, this, [this, m](bool on) {
            if (on && !showing_)
                mode_.choose(m);
        });
    };
    onChoice(RadioButton1, conference::SpeechMode::Free);
    onChoice(RadioButton2, conference::SpeechMode::FirstInFirstOut);
    onChoice(RadioButton3, conference::SpeechMode::Limited);
    connect(SpinEdit3, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!showing_)
            mode_.setNumber(v);
    });
    connect(Button1, &QPushButton::clicked, this, &SpeechModeDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &SpeechModeDialog::Button2Click);
    connect(&mode_, &conference::SpeechMode::changed, this, &SpeechModeDialog::showMode);
    showMode();
}

void SpeechModeDialog::showMode()
{
    showing_ = true;
    RadioButton1->setChecked(mode_.mode() == conference::SpeechMode::Free);
    RadioButton2->setChecked(mode_.mode() == conference::SpeechMode::FirstInFirstOut);
    RadioButton3->setChecked(mode_.mode() == conference::SpeechMode::Limited);
    Label1->setText(mode_.prompt());
    layOutPrompt();
    SpinEdit3->setRange(conference::SpeechMode::MinSpeakers, mode_.maxNumber());
    SpinEdit3->setValue(mode_.number());
    SpinEdit3->setVisible(mode_.numberVisible());
    CheckBox1->setChecked(mode_.chairmanPriority());
    CheckBox2->setChecked(mode_.chairmanTone());
    CheckBox3->setChecked(mode_.silentMode());
    showing_ = false;
}

void SpeechModeDialog::layOutPrompt()
{
    // The prompt stands above the number, left of the two buttons. A prompt longer than that
    // room (the English one) gets the group's whole width, and the buttons go down beside
    // the number. Measured on the longer of the two prompts of the language in use, so the
    // buttons do not jump when the mode changes.
    const QFontMetrics metrics(Label1->font());
    int widest = 0;
    for (auto m : {conference::SpeechMode::FirstInFirstOut, conference::SpeechMode::Limited})
        widest = std::max(widest, metrics.horizontalAdvance(mode_.promptFor(m)));
    const int height = std::max(PromptHeight, std::min(metrics.height(), 16));
    // The layout's 169 pixels reach one pixel into the read button: the prompt stops short
    // of it.
    const int room = std::min(PromptWidth, ButtonLeft - PromptLeft - 4);
    if (widest <= room) {
        Label1->setGeometry(PromptLeft, PromptTop, room, height);
        Button1->move(ButtonLeft, ButtonTop);
        Button2->move(ButtonLeft + 88, ButtonTop);
    } else {
        Label1->setGeometry(PromptLeft, PromptTop, GroupBox1->width() - 2 * PromptLeft, height);
        // Level with the number box below the prompt.
        Button1->move(ButtonLeft, NumberTop - 2);
        Button2->move(ButtonLeft + 88, NumberTop - 2);
    }
}

void SpeechModeDialog::Button1Click()
{
    guarded(notifier_, [&] { mode_.read(); });
}

void SpeechModeDialog::Button2Click()
{
    guarded(notifier_, [&] {
        // A number typed but not yet confirmed counts.
        SpinEdit3->interpretText();
        mode_.set();
    });
}

}  // namespace tavenra::ui

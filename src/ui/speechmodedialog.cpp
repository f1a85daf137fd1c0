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

const std::initializer_list<Caption> speechModeDialogCaptions = {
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
    modeGroup = place<QGroupBox>(this, "GroupBox1", 16, 16, 361, 145);
    freeButton = place<QRadioButton>(modeGroup, "RadioButton1", 16, 24, 113, 17);
    fifoButton = place<QRadioButton>(modeGroup, "RadioButton2", 16, 48, 113, 17);
    limitedButton = place<QRadioButton>(modeGroup, "RadioButton3", 16, 72, 113, 17);
    prompt = place<QLabel>(modeGroup, "Label1", 16, 96, 169, 13);
    numberBox = place<QSpinBox>(modeGroup, "SpinEdit3", 16, 112, 97, 22);
    readButton = place<QPushButton>(modeGroup, "Button1", 184, 104, 75, 25);
    setButton = place<QPushButton>(modeGroup, "Button2", 272, 104, 75, 25);
    // The option flags travel with the set command but are not the operator's to change.
    chairmanPriorityBox = place<QCheckBox>(this, "CheckBox1", 200, 24, 100, 17);
    chairmanToneBox = place<QCheckBox>(this, "CheckBox2", 200, 48, 100, 17);
    silentBox = place<QCheckBox>(this, "CheckBox3", 200, 72, 100, 17);
    for (QCheckBox *c : {chairmanPriorityBox, chairmanToneBox, silentBox})
        c->setVisible(false);
    for (QRadioButton *r : {freeButton, fifoButton, limitedButton})
        r->resize(160, 17);

    applyCaptions(this, speechModeDialogCaptions, language_.english());

    const auto onChoice = [this](QRadioButton *button, conference::SpeechMode::Mode m) {
        connect(button, &QRadioButton::toggled, this, [this, m](bool on) {
            if (on && !showing_)
                mode_.choose(m);
        });
    };
    onChoice(freeButton, conference::SpeechMode::Free);
    onChoice(fifoButton, conference::SpeechMode::FirstInFirstOut);
    onChoice(limitedButton, conference::SpeechMode::Limited);
    connect(numberBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!showing_)
            mode_.setNumber(v);
    });
    connect(readButton, &QPushButton::clicked, this, &SpeechModeDialog::read);
    connect(setButton, &QPushButton::clicked, this, &SpeechModeDialog::set);
    connect(&mode_, &conference::SpeechMode::changed, this, &SpeechModeDialog::showMode);
    showMode(mode_.settings());
}

void SpeechModeDialog::showMode(const conference::SpeechMode::Settings &settings)
{
    showing_ = true;
    freeButton->setChecked(settings.mode == conference::SpeechMode::Free);
    fifoButton->setChecked(settings.mode == conference::SpeechMode::FirstInFirstOut);
    limitedButton->setChecked(settings.mode == conference::SpeechMode::Limited);
    prompt->setText(settings.prompt);
    layOutPrompt();
    numberBox->setRange(conference::SpeechMode::MinSpeakers, settings.maxNumber);
    numberBox->setValue(settings.number);
    numberBox->setVisible(settings.numberVisible());
    chairmanPriorityBox->setChecked(settings.chairmanPriority);
    chairmanToneBox->setChecked(settings.chairmanTone);
    silentBox->setChecked(settings.silentMode);
    showing_ = false;
}

void SpeechModeDialog::layOutPrompt()
{
    // The prompt stands above the number, left of the two buttons. A prompt longer than that
    // room (the English one) gets the group's whole width, and the buttons go down beside
    // the number. Measured on the longer of the two prompts of the language in use, so the
    // buttons do not jump when the mode changes.
    const QFontMetrics metrics(prompt->font());
    int widest = 0;
    for (auto m : {conference::SpeechMode::FirstInFirstOut, conference::SpeechMode::Limited})
        widest = std::max(widest, metrics.horizontalAdvance(mode_.promptFor(m)));
    const int height = std::max(PromptHeight, std::min(metrics.height(), 16));
    // The layout's 169 pixels reach one pixel into the read button: the prompt stops short
    // of it.
    const int room = std::min(PromptWidth, ButtonLeft - PromptLeft - 4);
    if (widest <= room) {
        prompt->setGeometry(PromptLeft, PromptTop, room, height);
        readButton->move(ButtonLeft, ButtonTop);
        setButton->move(ButtonLeft + 88, ButtonTop);
    } else {
        prompt->setGeometry(PromptLeft, PromptTop, modeGroup->width() - 2 * PromptLeft, height);
        // Level with the number box below the prompt.
        readButton->move(ButtonLeft, NumberTop - 2);
        setButton->move(ButtonLeft + 88, NumberTop - 2);
    }
}

void SpeechModeDialog::read()
{
    guarded(notifier_, [&] { mode_.read(); });
}

void SpeechModeDialog::set()
{
    guarded(notifier_, [&] {
        // A number typed but not yet confirmed counts.
        numberBox->interpretText();
        mode_.set();
    });
}

}  // namespace tavenra::ui

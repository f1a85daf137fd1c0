/*
 * Choices and numbers go into the shared SpeechMode as the operator makes them, and its changed
 * signal brings the settings back through showMode. The read and set buttons then call that object
 * inside guarded, with the notifier.
 */
#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "conference/speechmode.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tavenra::ui {

// The speech mode dialog: shows and edits what conference::SpeechMode holds.
class SpeechModeDialog : public QDialog {
    Q_OBJECT
public:
    SpeechModeDialog(const LanguageState &language, conference::SpeechMode &mode,
                     Notifier &notifier, QWidget *parent = nullptr);

    void read();
    // Interprets a half-typed number first, so it reaches mode_ through valueChanged before
    // mode_.set() runs.
    void set();

private:
    QGroupBox *modeGroup = nullptr;
    QRadioButton *freeButton = nullptr;
    QRadioButton *fifoButton = nullptr;
    QRadioButton *limitedButton = nullptr;
    QLabel *prompt = nullptr;
    QSpinBox *numberBox = nullptr;
    QCheckBox *chairmanPriorityBox = nullptr;
    QCheckBox *chairmanToneBox = nullptr;
    QCheckBox *silentBox = nullptr;
    QPushButton *readButton = nullptr;
    QPushButton *setButton = nullptr;

    // The prompt's place: the layout's own where the prompt fits left of the buttons.
    static constexpr int PromptLeft = 16;
    static constexpr int PromptTop = 96;
    // Cut to 184 - 16 - 4 = 164 when laid out, ending four pixels before the read button.
    static constexpr int PromptWidth = 169;
    static constexpr int PromptHeight = 13;
    static constexpr int NumberTop = 112;
    static constexpr int ButtonLeft = 184;
    static constexpr int ButtonTop = 104;

    void showMode(const conference::SpeechMode::Settings &settings);
    void layOutPrompt();

    const LanguageState &language_;
    conference::SpeechMode &mode_;
    Notifier &notifier_;
    // True while showMode fills the widgets, so a value clamped by a new range is not written back
    // as an edit.
    bool showing_ = false;
};

}  // namespace tavenra::ui

/*
 * Declares a dialog that turns three buttons and an address field into calls on
 * conference::Numbering.
 */
#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "conference/numbering.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QSpinBox;

namespace tavenra::ui {

// Manual address allocation: every button always enabled, no order enforced.
class NumberingDialog : public QDialog {
    Q_OBJECT
public:
    NumberingDialog(const LanguageState &language, conference::Numbering &numbering,
                    Notifier &notifier, QWidget *parent = nullptr);

    // The three slots take no arguments; download() reads the address from addressBox when it
    // runs.
    void start();
    void download();
    void stop();

private:
    QPushButton *startButton = nullptr;
    QGroupBox *addressGroup = nullptr;
    QSpinBox *addressBox = nullptr;
    QPushButton *downloadButton = nullptr;
    QPushButton *stopButton = nullptr;
    // Held by reference, not owned: both objects have to outlive the dialog.
    conference::Numbering &numbering_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

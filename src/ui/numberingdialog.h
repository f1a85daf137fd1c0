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

    QPushButton *Button1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QSpinBox *SpinEdit3 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    conference::Numbering &numbering_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "participants/login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavenra::ui {

// The password change: works on the settings file only; the running console keeps the
// password it started with.
class TForm17 : public QDialog {
    Q_OBJECT
public:
    TForm17(const LanguageState &language, participants::Login &login, Notifier &notifier,
            QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    void Button1Click();
    void Button2Click();

private:
    const LanguageState &language_;
    participants::Login &login_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

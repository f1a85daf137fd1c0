#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "participants/login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavenra::ui {

// The login: the main window's pages appear only after the right password.
class TForm13 : public QDialog {
    Q_OBJECT
public:
    TForm13(const LanguageState &language, const participants::Login &login, Notifier &notifier,
            QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    // Says how to configure a password when none is.
    QLabel *Label2 = nullptr;

    // Sets the texts for the current language and shows the dialog modally.
    void showLogin();
    void Button1Click();
    void Button2Click();

signals:
    void loggedIn();

private:
    const LanguageState &language_;
    const participants::Login &login_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

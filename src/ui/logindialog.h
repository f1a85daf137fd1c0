#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "participants/login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavenra::ui {

// The login: the main window's pages appear only after the right password. The password is
// checked off the window thread; meanwhile the dialog says so and takes no input. The entry
// is emptied as soon as it has been submitted.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const LanguageState &language, participants::Login &login, Notifier &notifier,
                QWidget *parent = nullptr);

    // Sets the texts for the current language and shows the dialog modally.
    void showLogin();
    void submit();
    void cancel();

    // Escape and closing do nothing while a check runs.
    void reject() override;

signals:
    void loggedIn();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *prompt = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    // Says how to configure a password when none is, or how to reset a damaged one.
    QLabel *noteLabel = nullptr;
    // "Checking the password…" while a check runs.
    QLabel *busyLabel = nullptr;

    void showBusy(bool busy);
    void checked(participants::LoginResult result, const QString &message);

    const LanguageState &language_;
    participants::Login &login_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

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
// password it started with. The passwords are checked and hashed off the window thread;
// meanwhile the dialog says so and takes no input. Both entries are emptied once submitted
// and whenever the dialog closes, so it never opens with passwords in it.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(const LanguageState &language, participants::Login &login, Notifier &notifier,
                   QWidget *parent = nullptr);

    void submit();
    void cancel();

    // Escape does nothing while a change runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *oldPasswordLabel = nullptr;
    QLineEdit *oldPasswordEdit = nullptr;
    QLabel *newPasswordLabel = nullptr;
    QLineEdit *newPasswordEdit = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    // "Checking the password…" while a change runs.
    QLabel *busyLabel = nullptr;

    void showBusy(bool busy);
    void clearEntries();

    const LanguageState &language_;
    participants::Login &login_;
    Notifier &notifier_;
    bool waiting_ = false;  // this dialog asked for the change that runs
};

}  // namespace tavenra::ui

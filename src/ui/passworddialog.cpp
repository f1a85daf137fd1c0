/*
 * Takes the old and the new password, passes them to participants::Login, and waits for its
 * changed or changeFailed signal. waiting_ ties the steps together: submit() sets it, the signal
 * handlers clear it, and meanwhile the fields and buttons are disabled and the dialog refuses to
 * close. The entries are wiped on submitting, showing and hiding.
 */
#include "ui/passworddialog.h"

#include "participants/login.h"
#include "ui/captions.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> passwordDialogCaptions = {
    {"", "密码修改", "Changing passport by software"},
    {"Label1", "原密码：", "Old Password"},
    {"Label2", "新密码：", "New Password"},
    {"Button1", "确认修改", "OK"},
    {"Button2", "取消", "Cancel"},
};

QLineEdit *passwordEdit(QWidget *parent, const char *name, int y)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(120, y, 180, 26);
    e->setEchoMode(QLineEdit::Password);
    // Shows an asterisk, character code 42, for each character typed, whatever the platform's
    // style would use.
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return e;
}

}  // namespace

PasswordDialog::PasswordDialog(const LanguageState &language, participants::Login &login,
                               Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      language_(language), login_(login), notifier_(notifier)
{
    setObjectName(QStringLiteral("Form17"));
    setFixedSize(330, 150);
    oldPasswordLabel = new QLabel(this);
    oldPasswordLabel->setObjectName(QStringLiteral("Label1"));
    oldPasswordLabel->setGeometry(20, 22, 96, 20);
    oldPasswordEdit = passwordEdit(this, "Edit1", 18);
    newPasswordLabel = new QLabel(this);
    newPasswordLabel->setObjectName(QStringLiteral("Label2"));
    newPasswordLabel->setGeometry(20, 60, 96, 20);
    newPasswordEdit = passwordEdit(this, "Edit2", 56);
    // Has no row in the caption table: showBusy() sets its text each time.
    busyLabel = new QLabel(this);
    busyLabel->setObjectName(QStringLiteral("Label3"));
    busyLabel->setGeometry(120, 83, 200, 18);
    busyLabel->setVisible(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(70, 104, 90, 28);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    cancelButton->setGeometry(180, 104, 90, 28);
    applyCaptions(this, passwordDialogCaptions, language_.english());

    connect(okButton, &QPushButton::clicked, this, &PasswordDialog::submit);
    connect(cancelButton, &QPushButton::clicked, this, &PasswordDialog::cancel);
    connect(&login_, &participants::Login::changed, this,
            [this](participants::ChangeResult, const QString &message) {
                // Login is shared, so its signals may answer a change this dialog did not ask for;
                // those are ignored.
                if (!waiting_)
                    return;
                // Cleared before the message is shown, so the dialog can already be closed again
                // while the message is up. The result only brings a message: the dialog stays
                // open.
                waiting_ = false;
                showBusy(false);
                notifier_.information(message);
            });
    connect(&login_, &participants::Login::changeFailed, this, [this](const QString &message) {
        if (!waiting_)
            return;
        waiting_ = false;
        showBusy(false);
        notifier_.error(message);
    });
}

void PasswordDialog::submit()
{
    // Checked before the fields are touched, so a click while Login is busy loses nothing that was
    // typed.
    if (login_.busy())
        return;
    // Copied first, because clearEntries() empties the fields before change() is called.
    const QString oldEntry = oldPasswordEdit->text();
    const QString newEntry = newPasswordEdit->text();
    // Submitted: the passwords do not stay in the fields, whatever the outcome.
    clearEntries();
    // On false no signal is awaited and the dialog stays usable, with empty fields. A result has
    // to arrive after change() returns: one emitted during the call would find waiting_ still
    // false and be dropped.
    if (login_.change(oldEntry, newEntry)) {
        waiting_ = true;
        showBusy(true);
    }
}

void PasswordDialog::cancel() { close(); }

void PasswordDialog::showBusy(bool busy)
{
    busyLabel->setText(busy ? participants::checkingText(language_) : QString());
    busyLabel->setVisible(busy);
    // The casts give the braced list one element type; line edits and buttons side by side would
    // not deduce to a common one.
    for (QWidget *w :
         {static_cast<QWidget *>(oldPasswordEdit), static_cast<QWidget *>(newPasswordEdit),
          static_cast<QWidget *>(okButton), static_cast<QWidget *>(cancelButton)})
        w->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        // Comes after the loop, since a disabled field cannot take the focus.
        oldPasswordEdit->setFocus();
    }
}

void PasswordDialog::clearEntries()
{
    // setText, unlike clear(), also drops the undo history.
    oldPasswordEdit->setText(QString());
    newPasswordEdit->setText(QString());
}

void PasswordDialog::reject()
{
    // The Escape key arrives here and not as a close event, so the wait has to be guarded in both
    // places.
    if (waiting_)
        return;
    QDialog::reject();
}

void PasswordDialog::closeEvent(QCloseEvent *event)
{
    if (waiting_) {
        // An ignored close event leaves the window open; this also covers cancel(), which goes
        // through close().
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void PasswordDialog::showEvent(QShowEvent *event)
{
    clearEntries();
    QDialog::showEvent(event);
}

void PasswordDialog::hideEvent(QHideEvent *event)
{
    // Covers the ways out that do not submit, so a cancelled entry does not linger in the hidden
    // dialog.
    clearEntries();
    QDialog::hideEvent(event);
}

}  // namespace tavenra::ui

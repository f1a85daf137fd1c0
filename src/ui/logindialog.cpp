/*
 * Asks for the password, passes it to Login and emits loggedIn() on a match. showLogin() sets the
 * texts and decides whether there is a usable password to check against; submit() starts a check
 * and returns, and the result arrives later through the checked signal. Between the two,
 * showBusy() locks the controls and reject() refuses to close. After a mismatch the dialog stays
 * open for another try.
 */
#include "ui/logindialog.h"

#include "participants/login.h"
#include "ui/captions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> loginDialogCaptions = {
    {"", "请输入登录密码", "Input Password"},
    {"Label1", "请输入登录密码", "Password"},
    {"Button1", "确定", "Confirm"},
    {"Button2", "取消", "Cancel"},
};

}  // namespace

LoginDialog::LoginDialog(const LanguageState &language, participants::Login &login,
                         Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      language_(language), login_(login), notifier_(notifier)
{
    setObjectName(QStringLiteral("Form13"));
    setFixedSize(300, 150);
    prompt = new QLabel(this);
    prompt->setObjectName(QStringLiteral("Label1"));
    prompt->setGeometry(24, 16, 252, 20);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("Edit1"));
    passwordEdit->setGeometry(24, 42, 252, 26);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    busyLabel = new QLabel(this);
    busyLabel->setObjectName(QStringLiteral("Label3"));
    busyLabel->setGeometry(24, 72, 252, 20);
    busyLabel->setVisible(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(60, 100, 80, 28);
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    cancelButton->setGeometry(160, 100, 80, 28);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("Label2"));
    noteLabel->setWordWrap(true);
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noteLabel->setTextFormat(Qt::PlainText);
    noteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noteLabel->setVisible(false);

    connect(okButton, &QPushButton::clicked, this, &LoginDialog::submit);
    // Enter in the entry reaches the default button, OK.
    connect(cancelButton, &QPushButton::clicked, this, &LoginDialog::cancel);
    // Escape is the same as Cancel.
    connect(this, &QDialog::rejected, this, [this] { hide(); });
    connect(&login_, &participants::Login::checked, this, &LoginDialog::checked);
}

void LoginDialog::showLogin()
{
    applyCaptions(this, loginDialogCaptions, language_.english());
    // No password to check against: say why, and how to set one.
    QString note;
    // A missing password is tested before a damaged one, so at most one note is chosen. An empty
    // note is what marks the login as usable further down.
    if (!login_.configured())
        note = participants::notConfiguredText(language_);
    else if (login_.damaged())
        note = participants::damagedText(language_, login_.storedFile());
    const bool usable = note.isEmpty();
    noteLabel->setText(note);
    noteLabel->setVisible(!usable);
    // The note needs more room than the normal layout has. It covers y 80 to 200, and the buttons
    // move to 205, just below it.
    if (!usable) {
        setFixedSize(460, 250);
        noteLabel->setGeometry(24, 80, 412, 120);
        okButton->move(okButton->x(), 205);
        cancelButton->move(cancelButton->x(), 205);
    }
    okButton->setEnabled(usable);
    passwordEdit->setEnabled(usable);
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    passwordEdit->setFocus();
}

void LoginDialog::submit()
{
    // The disabled button also blocks a direct call, so no check starts while one is running or
    // when there is no usable password.
    if (login_.busy() || !okButton->isEnabled())
        return;
    const QString entry = passwordEdit->text();
    // The entry has done its work: it does not stay in the field, whatever the outcome.
    passwordEdit->setText(QString());
    // Only a true return locks the dialog, because checked() is what unlocks it again.
    if (login_.check(entry))
        showBusy(true);
}

void LoginDialog::checked(participants::LoginResult result, const QString &message)
{
    // A result that arrives while the dialog is hidden neither logs in nor shows a message.
    if (!isVisible())
        return;
    showBusy(false);
    if (result == participants::LoginResult::Match) {
        // Hidden before the signal goes out, so that slots run by loggedIn() do not work behind an
        // application-modal dialog.
        hide();
        emit loggedIn();
        return;
    }
    notifier_.information(message);
}

void LoginDialog::showBusy(bool busy)
{
    busyLabel->setText(busy ? participants::checkingText(language_) : QString());
    busyLabel->setVisible(busy);
    passwordEdit->setEnabled(!busy);
    okButton->setEnabled(!busy);
    cancelButton->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        // Disabling the field took the focus away, and a disabled widget cannot receive it, so
        // this has to come after the field is enabled above.
        passwordEdit->setFocus();
    }
}

void LoginDialog::cancel() { reject(); }

// The Cancel button, Escape and a close request all come through here, so this one test covers
// them.
void LoginDialog::reject()
{
    if (login_.busy())
        return;
    QDialog::reject();
}

void LoginDialog::hideEvent(QHideEvent *event)
{
    // This also clears an entry that was typed but never submitted, however the dialog was hidden.
    passwordEdit->setText(QString());
    QDialog::hideEvent(event);
}

}  // namespace tavenra::ui

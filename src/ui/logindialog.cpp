#include "ui/logindialog.h"

#include "participants/login.h"
#include "ui/captions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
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
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(24, 16, 252, 20);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(24, 42, 252, 26);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(24, 72, 252, 20);
    Label3->setVisible(false);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(60, 100, 80, 28);
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(160, 100, 80, 28);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setVisible(false);

    connect(Button1, &QPushButton::clicked, this, &LoginDialog::Button1Click);
    // Enter in the entry reaches the default button, Button1.
    connect(Button2, &QPushButton::clicked, this, &LoginDialog::Button2Click);
    // Escape is the same as Cancel.
    connect(this, &QDialog::rejected, this, [this] { hide(); });
    connect(&login_, &participants::Login::checked, this, &LoginDialog::checked);
}

void LoginDialog::showLogin()
{
    applyCaptions(this, captions, language_.english());
    // No password to check against: say why, and how to set one.
    QString note;
    if (!login_.configured())
        note = participants::notConfiguredText(language_);
    else if (login_.damaged())
        note = participants::damagedText(language_, login_.storedFile());
    const bool usable = note.isEmpty();
    Label2->setText(note);
    Label2->setVisible(!usable);
    if (!usable) {
        setFixedSize(460, 250);
        Label2->setGeometry(24, 80, 412, 120);
        Button1->move(Button1->x(), 205);
        Button2->move(Button2->x(), 205);
    }
    Button1->setEnabled(usable);
    Edit1->setEnabled(usable);
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    Edit1->setFocus();
}

void LoginDialog::Button1Click()
{
    if (login_.busy() || !Button1->isEnabled())
        return;
    const QString entry = Edit1->text();
    // The entry has done its work: it does not stay in the field, whatever the outcome.
    Edit1->setText(QString());
    if (login_.check(entry))
        showBusy(true);
}

void LoginDialog::checked(participants::LoginResult result, const QString &message)
{
    if (!isVisible())
        return;
    showBusy(false);
    if (result == participants::LoginResult::Match) {
        hide();
        emit loggedIn();
        return;
    }
    notifier_.information(message);
}

void LoginDialog::showBusy(bool busy)
{
    Label3->setText(busy ? participants::checkingText(language_) : QString());
    Label3->setVisible(busy);
    Edit1->setEnabled(!busy);
    Button1->setEnabled(!busy);
    Button2->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        Edit1->setFocus();
    }
}

void LoginDialog::Button2Click() { reject(); }

void LoginDialog::reject()
{
    if (login_.busy())
        return;
    QDialog::reject();
}

void LoginDialog::hideEvent(QHideEvent *event)
{
    Edit1->setText(QString());
    QDialog::hideEvent(event);
}

}  // namespace tavenra::ui

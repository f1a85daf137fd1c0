/*
 * Asks for a password and emits loggedIn once the login object reports a match. The constructor
 * builds the widgets without texts; showLogin fills in the captions, adapts the dialog to whether
 * a password is configured and shows it. Button1Click then acts on the result of the check: a
 * match hides the dialog, and the other results give a message and leave it open.
 */
#include "ui/tform13.h"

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

TForm13::TForm13(const LanguageState &language, const participants::Login &login,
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
    // Qt reads this number as a character code; 42 is the asterisk.
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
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
    Label2->setVisible(false);

    connect(Button1, &QPushButton::clicked, this, &TForm13::Button1Click);
    // Enter in the entry reaches the default button, Button1.
    connect(Button2, &QPushButton::clicked, this, &TForm13::Button2Click);
    // Escape is the same as Cancel.
    connect(this, &QDialog::rejected, this, [this] { hide(); });
}

void TForm13::showLogin()
{
    applyCaptions(this, captions, language_.english());
    const bool configured = login_.configured();
    Label2->setText(participants::notConfiguredText(language_));
    Label2->setVisible(!configured);
    // The notice needs a taller dialog: it ends at y = 100 + 90 = 190, so the buttons move down to
    // 200, clear of it.
    if (!configured) {
        setFixedSize(420, 250);
        Label2->setGeometry(24, 100, 372, 90);
        Button1->move(Button1->x(), 200);
        Button2->move(Button2->x(), 200);
    }
    // Without a configured password there is nothing to check against, so entry and confirmation
    // are off and just Button2 stays usable.
    Button1->setEnabled(configured);
    Edit1->setEnabled(configured);
    // Qt applies a modality change when a window is shown, so this has to come before show().
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    Edit1->setFocus();
}

void TForm13::Button1Click()
{
    switch (login_.check(Edit1->text())) {
    case participants::LoginResult::Match:
        // Hidden before the signal, so directly connected slots run with the dialog already off
        // the screen.
        hide();
        emit loggedIn();
        break;
    case participants::LoginResult::Mismatch:
        notifier_.information(participants::loginErrorText(language_));
        break;
    case participants::LoginResult::NotConfigured:
        notifier_.information(participants::notConfiguredText(language_));
        break;
    }
}

void TForm13::Button2Click() { hide(); }

}  // namespace tavenra::ui

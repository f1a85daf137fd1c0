/*
 * Takes an old and a new password and hands both to the login object, then reports the outcome.
 * The constructor builds and captions the widgets once, so a later language switch does not reach
 * these texts. Button1Click leaves the dialog open whatever the result, so another attempt can
 * follow, and Button2Click closes it.
 */
#include "ui/tform17.h"

#include "base/guard.h"
#include "participants/login.h"
#include "ui/captions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
    {"", "密码修改", "Changing passport by software"},
    {"Label1", "原密码：", "Old Password"},
    {"Label2", "新密码：", "New Password"},
    {"Button1", "确认修改", "OK"},
    {"Button2", "取消", "Cancel"},
};

// Makes a masked entry owned by the parent; both entries share column and size and differ in name
// and y.
QLineEdit *passwordEdit(QWidget *parent, const char *name, int y)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(120, y, 180, 26);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return e;
}

}  // namespace

TForm17::TForm17(const LanguageState &language, participants::Login &login, Notifier &notifier,
                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      language_(language), login_(login), notifier_(notifier)
{
    setObjectName(QStringLiteral("Form17"));
    setFixedSize(330, 150);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 22, 96, 20);
    // Qt's default tab order follows creation order, so Tab goes from the old password to the new
    // one and then to the buttons.
    Edit1 = passwordEdit(this, "Edit1", 18);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 60, 96, 20);
    Edit2 = passwordEdit(this, "Edit2", 56);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(70, 104, 90, 28);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(180, 104, 90, 28);
    applyCaptions(this, captions, language_.english());

    connect(Button1, &QPushButton::clicked, this, &TForm17::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm17::Button2Click);
}

void TForm17::Button1Click()
{
    // The change runs inside guarded, so if it throws, the result message below is skipped.
    guarded(notifier_, [&] {
        const auto result = login_.change(Edit1->text(), Edit2->text());
        notifier_.information(participants::changeResultText(language_, result));
    });
}

void TForm17::Button2Click() { close(); }

}  // namespace tavenra::ui

#include "ui/passworddialog.h"

#include "participants/login.h"
#include "ui/captions.h"

#include <QCloseEvent>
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

PasswordDialog::PasswordDialog(const LanguageState &language, participants::Login &login,
                               Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      language_(language), login_(login), notifier_(notifier)
{
    setObjectName(QStringLiteral("Form17"));
    setFixedSize(330, 150);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 22, 96, 20);
    Edit1 = passwordEdit(this, "Edit1", 18);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 60, 96, 20);
    Edit2 = passwordEdit(this, "Edit2", 56);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(120, 83, 200, 18);
    Label3->setVisible(false);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(70, 104, 90, 28);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(180, 104, 90, 28);
    applyCaptions(this, captions, language_.english());

    connect(Button1, &QPushButton::clicked, this, &PasswordDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &PasswordDialog::Button2Click);
    connect(&login_, &participants::Login::changed, this,
            [this](participants::ChangeResult, const QString &message) {
                if (!waiting_)
                    return;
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

void PasswordDialog::Button1Click()
{
    if (login_.busy())
        return;
    const QString oldEntry = Edit1->text();
    const QString newEntry = Edit2->text();
    // Submitted: the passwords do not stay in the fields, whatever the outcome.
    clearEntries();
    if (login_.change(oldEntry, newEntry)) {
        waiting_ = true;
        showBusy(true);
    }
}

void PasswordDialog::Button2Click() { close(); }

void PasswordDialog::showBusy(bool busy)
{
    Label3->setText(busy ? participants::checkingText(language_) : QString());
    Label3->setVisible(busy);
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2)})
        w->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        Edit1->setFocus();
    }
}

void PasswordDialog::clearEntries()
{
    // setText, unlike clear(), also drops the undo history.
    Edit1->setText(QString());
    Edit2->setText(QString());
}

void PasswordDialog::reject()
{
    if (waiting_)
        return;
    QDialog::reject();
}

void PasswordDialog::closeEvent(QCloseEvent *event)
{
    if (waiting_) {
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
    clearEntries();
    QDialog::hideEvent(event);
}

}  // namespace tavenra::ui

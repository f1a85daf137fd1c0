#include "ui/identitydialog.h"

#include "base/guard.h"
#include "participants/identity.h"
#include "ui/captions.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
    {"", "frmshenfenset", "Identification setting"},
    {"Label1", "话筒编号：", "Mic Addr(No)"},
    {"Label2", "身份：", "Identification"},
    {"RadioButton1", "主席", "VIP"},
    {"RadioButton2", "代表", "Normal"},
    {"Button1", "设置", "Setup"},
};

}  // namespace

IdentityDialog::IdentityDialog(const LanguageState &language, link::Link &link, Notifier &notifier,
                               QWidget *parent)
    : QDialog(parent), language_(language), link_(link), notifier_(notifier)
{
    build();
}

void IdentityDialog::build()
{
    setObjectName(QStringLiteral("frmshenfenset"));
    setFixedSize(281, 153);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 24, 96, 17);

    // A unit address is one byte: a wider field would send some other unit's address.
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(120, 20, 121, 24);
    SpinEdit1->setRange(0, 255);
    SpinEdit1->setValue(0);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 64, 96, 17);

    RadioButton1 = new QRadioButton(this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(120, 62, 65, 20);
    RadioButton1->setChecked(true);

    RadioButton2 = new QRadioButton(this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(192, 62, 73, 20);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(104, 104, 75, 25);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &IdentityDialog::Button1Click);

    applyCaptions(this, captions, language_.english());
}

void IdentityDialog::showIdentity()
{
    setModal(false);
    show();
    raise();
    activateWindow();
}

void IdentityDialog::Button1Click()
{
    const auto address = quint8(SpinEdit1->value() & 0xFF);
    const bool chairman = RadioButton1->isChecked();
    guarded(notifier_, [&] { link_.sendRaw(participants::identityMessage(address, chairman)); });
}

}  // namespace tavenra::ui

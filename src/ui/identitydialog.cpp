/*
 * Builds a small fixed-size window that pairs a unit address with a chairman or delegate choice
 * and hands the pair to UnitIdentity. The constructor creates the widgets once through build(), so
 * an address or choice made earlier is still there when showIdentity() brings the window back. A
 * click on the button runs send(), which reads both widgets at that moment and calls set() inside
 * guarded with the window's notifier.
 */
#include "ui/identitydialog.h"

#include "base/guard.h"
#include "ui/captions.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> identityDialogCaptions = {
    {"", "frmshenfenset", "Identification setting"},
    {"Label1", "话筒编号：", "Mic Addr(No)"},
    {"Label2", "身份：", "Identification"},
    {"RadioButton1", "主席", "VIP"},
    {"RadioButton2", "代表", "Normal"},
    {"Button1", "设置", "Setup"},
};

}  // namespace

IdentityDialog::IdentityDialog(const LanguageState &language, participants::UnitIdentity &identity,
                               Notifier &notifier, QWidget *parent)
    : QDialog(parent), language_(language), identity_(identity), notifier_(notifier)
{
    build();
}

void IdentityDialog::build()
{
    setObjectName(QStringLiteral("frmshenfenset"));
    setFixedSize(281, 153);

    addressLabel = new QLabel(this);
    addressLabel->setObjectName(QStringLiteral("Label1"));
    addressLabel->setGeometry(16, 24, 96, 17);

    // A unit address is one byte: a wider field would send some other unit's address.
    addressBox = new QSpinBox(this);
    addressBox->setObjectName(QStringLiteral("SpinEdit1"));
    addressBox->setGeometry(120, 20, 121, 24);
    addressBox->setRange(0, 255);
    addressBox->setValue(0);

    identityLabel = new QLabel(this);
    identityLabel->setObjectName(QStringLiteral("Label2"));
    identityLabel->setGeometry(16, 64, 96, 17);

    chairmanButton = new QRadioButton(this);
    chairmanButton->setObjectName(QStringLiteral("RadioButton1"));
    chairmanButton->setGeometry(120, 62, 65, 20);
    // Radio buttons under one parent exclude each other, so starting with one checked keeps
    // exactly one checked. That is why send() reads this button alone and takes unchecked to mean
    // delegate.
    chairmanButton->setChecked(true);

    delegateButton = new QRadioButton(this);
    delegateButton->setObjectName(QStringLiteral("RadioButton2"));
    delegateButton->setGeometry(192, 62, 73, 20);

    setButton = new QPushButton(this);
    setButton->setObjectName(QStringLiteral("Button1"));
    setButton->setGeometry(104, 104, 75, 25);
    // A push button in a QDialog is otherwise an auto-default one, and Enter in the address field
    // could then press it and send.
    setButton->setAutoDefault(false);
    connect(setButton, &QPushButton::clicked, this, &IdentityDialog::send);

    // Captions go in after the widgets exist and have their object names, which the table's
    // entries repeat.
    applyCaptions(this, identityDialogCaptions, language_.english());
}

void IdentityDialog::showIdentity()
{
    setModal(false);
    show();
    raise();
    activateWindow();
}

void IdentityDialog::send()
{
    const auto address = quint8(addressBox->value() & 0xFF);
    const bool chairman = chairmanButton->isChecked();
    guarded(notifier_, [&] { identity_.set(address, chairman); });
}

}  // namespace tavenra::ui

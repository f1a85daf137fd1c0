/*
 * Lays out the connection dialog and hands its buttons' work to link::NetworkConnect, mostly
 * through guarded() with the shared notifier. open() asks the central unit for its address and
 * shows the dialog without waiting; the answer comes in later through showAddress().
 */
#include "ui/networkdialog.h"

#include "base/guard.h"
#include "ui/captions.h"
#include "ui/place.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavenra::ui {

namespace {

// Each row starts with the object name that the constructor gives a widget, so a name changed in
// one place must change in the other. The button numbers do not follow the layout: Button2 sits
// beside the IP field.
const std::initializer_list<Caption> networkDialogCaptions = {
    {"", "网络连接", "Net Connect Setup"},
    {"Label1", "IP地址：", "IP: "},
    {"Label2", "端口：", "Port: "},
    {"Label3", "", "Connect Dev"},
    {"Button1", "选用网络连接", "Net Connect"},
    {"Button2", "设置", "Setup"},
    {"Button3", "选用串口连接", "Serial Connect"},
};

}  // namespace

NetworkDialog::NetworkDialog(const LanguageState &language, link::NetworkConnect &network,
                             Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      language_(language), network_(network), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmUDPconect"));
    setFixedSize(330, 170);
    hostLabel = place<QLabel>(this, "Label1", 16, 20, 70, 22);
    hostEdit = place<QLineEdit>(this, "Edit1", 90, 18, 150, 24);
    portLabel = place<QLabel>(this, "Label2", 16, 54, 70, 22);
    portEdit = place<QLineEdit>(this, "Edit2", 90, 52, 150, 24);
    setAddressButton = place<QPushButton>(this, "Button2", 250, 18, 64, 24);
    deviceAddressLabel = place<QLabel>(this, "Label3", 16, 88, 200, 22);
    networkButton = place<QPushButton>(this, "Button1", 16, 124, 140, 28);
    serialButton = place<QPushButton>(this, "Button3", 174, 124, 140, 28);
    applyCaptions(this, networkDialogCaptions, language_.english());

    // Filled once; afterwards the fields keep what the operator typed.
    hostEdit->setText(network_.storedIP());
    portEdit->setText(network_.storedPort());

    connect(networkButton, &QPushButton::clicked, this, &NetworkDialog::useNetwork);
    connect(setAddressButton, &QPushButton::clicked, this, &NetworkDialog::setDeviceAddress);
    connect(serialButton, &QPushButton::clicked, this, &NetworkDialog::useSerial);
}

void NetworkDialog::open()
{
    // Cleared before the query, so an address from an earlier opening is not taken for the new
    // answer.
    deviceAddressLabel->clear();
    // The result is not looked at: the dialog comes up even if the query did not succeed.
    guarded(notifier_, [&] { network_.queryAddress(); });
    // show() does not block. If the dialog is already open behind another window, the next two
    // calls bring it forward.
    show();
    raise();
    activateWindow();
}

void NetworkDialog::useNetwork()
{
    // Closes only on success; otherwise the dialog stays open with the typed entries, ready to be
    // corrected.
    if (guarded(notifier_, [&] { network_.connectNetwork(hostEdit->text(), portEdit->text()); }))
        close();
}

void NetworkDialog::setDeviceAddress()
{
    guarded(notifier_, [&] {
        // Only the IP field is used here, not the port. A refused address is reported by a false
        // result, and the dialog stays open either way.
        if (!network_.setDeviceAddress(hostEdit->text()))
            notifier_.information(link::NetworkConnect::addressErrorText(language_));
    });
}

void NetworkDialog::useSerial()
{
    network_.useSerial();
    close();
}

void NetworkDialog::showAddress(quint8 a, quint8 b, quint8 c, quint8 d)
{
    deviceAddressLabel->setText(link::NetworkConnect::addressText(language_, a, b, c, d));
    deviceAddressLabel->setFixedWidth(200);
}

}  // namespace tavenra::ui

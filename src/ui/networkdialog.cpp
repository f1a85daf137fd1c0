#include "ui/networkdialog.h"

#include "base/guard.h"
#include "ui/captions.h"
#include "ui/place.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
    {"", "网络连接", "Net Connect Setup"},
    {"Label1", "IP地址：", "IP: "},
    {"Label2", "端口：", "Port: "},
    {"Label3", "", "Connect Dev"},
    {"Button1", "选用网络连接", "Net Connect"},
    {"Button2", "设置", "Setup"},
    {"Button3", "选用串口连接", "Serial Connect"},
};

}  // namespace

NetworkDialog::NetworkDialog(const LanguageState &language, settings::SysIni &sysIni,
                             link::NetworkConnect &network, Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      language_(language), network_(network), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmUDPconect"));
    setFixedSize(330, 170);
    Label1 = place<QLabel>(this, "Label1", 16, 20, 70, 22);
    Edit1 = place<QLineEdit>(this, "Edit1", 90, 18, 150, 24);
    Label2 = place<QLabel>(this, "Label2", 16, 54, 70, 22);
    Edit2 = place<QLineEdit>(this, "Edit2", 90, 52, 150, 24);
    Button2 = place<QPushButton>(this, "Button2", 250, 18, 64, 24);
    Label3 = place<QLabel>(this, "Label3", 16, 88, 200, 22);
    Button1 = place<QPushButton>(this, "Button1", 16, 124, 140, 28);
    Button3 = place<QPushButton>(this, "Button3", 174, 124, 140, 28);
    applyCaptions(this, captions, language_.english());

    // Filled once; afterwards the fields keep what the operator typed.
    Edit1->setText(sysIni.costIP());
    Edit2->setText(sysIni.costPort());

    connect(Button1, &QPushButton::clicked, this, &NetworkDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &NetworkDialog::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &NetworkDialog::Button3Click);
}

void NetworkDialog::open()
{
    Label3->clear();
    guarded(notifier_, [&] { network_.queryAddress(); });
    show();
    raise();
    activateWindow();
}

void NetworkDialog::Button1Click()
{
    if (guarded(notifier_, [&] { network_.connectNetwork(Edit1->text(), Edit2->text()); }))
        close();
}

void NetworkDialog::Button2Click()
{
    guarded(notifier_, [&] {
        if (!network_.setDeviceAddress(Edit1->text()))
            notifier_.information(link::NetworkConnect::addressErrorText(language_));
    });
}

void NetworkDialog::Button3Click()
{
    network_.useSerial();
    close();
}

void NetworkDialog::showAddress(quint8 a, quint8 b, quint8 c, quint8 d)
{
    Label3->setText(link::NetworkConnect::addressText(language_, a, b, c, d));
    Label3->setFixedWidth(200);
}

}  // namespace tavenra::ui

#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "link/networkconnect.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavenra::ui {

// The network connection dialog: choose the UDP or the serial link, set the central
// unit's address, and see the address it reports.
class NetworkDialog : public QDialog {
    Q_OBJECT
public:
    NetworkDialog(const LanguageState &language, link::NetworkConnect &network, Notifier &notifier,
                  QWidget *parent = nullptr);

    // The conference page's network button: clear the device address, ask for it, show.
    void open();
    void useNetwork();
    void setDeviceAddress();
    void useSerial();
    // The central unit reported its address.
    void showAddress(quint8 a, quint8 b, quint8 c, quint8 d);

private:
    QLabel *hostLabel = nullptr;
    QLineEdit *hostEdit = nullptr;
    QLabel *portLabel = nullptr;
    QLineEdit *portEdit = nullptr;
    QLabel *deviceAddressLabel = nullptr;
    QPushButton *networkButton = nullptr;
    QPushButton *setAddressButton = nullptr;
    QPushButton *serialButton = nullptr;

    const LanguageState &language_;
    link::NetworkConnect &network_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

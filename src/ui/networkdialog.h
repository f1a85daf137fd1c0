#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "link/networkconnect.h"
#include "settings/sysini.h"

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
    NetworkDialog(const LanguageState &language, settings::SysIni &sysIni,
                  link::NetworkConnect &network, Notifier &notifier, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;

    // Button18 of the conference page: clear Label3, ask for the address, show.
    void open();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The central unit reported its address.
    void showAddress(quint8 a, quint8 b, quint8 c, quint8 d);

private:
    const LanguageState &language_;
    link::NetworkConnect &network_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

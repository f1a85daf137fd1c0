#pragma once

#include "app/notifier.h"
#include "app/state.h"
#include "settings/sysini.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavenra::ui {

// The password change: works on the settings file only; the running console keeps the
// password it started with.
class TForm17 : public QDialog {
    Q_OBJECT
public:
    TForm17(SharedState &state, settings::SysIni &sysIni, Notifier &notifier,
            QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    void Button1Click();
    void Button2Click();

private:
    SharedState &state_;
    settings::SysIni &sysIni_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

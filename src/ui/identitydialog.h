#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "participants/identity.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tavenra::ui {

// The unit identity window, created once at start and only shown and hidden afterwards. It
// tells the central unit whether a unit is a chairman's or a delegate's; the database is
// not touched here.
class IdentityDialog : public QDialog {
    Q_OBJECT
public:
    IdentityDialog(const LanguageState &language, participants::UnitIdentity &identity,
                   Notifier &notifier, QWidget *parent = nullptr);

    // The conference page's identity button: shows the window without blocking the console.
    void showIdentity();

    // Sends EE aa ii 00 00 for the address and identity chosen; the window stays open.
    void send();

private:
    QLabel *addressLabel = nullptr;
    QSpinBox *addressBox = nullptr;
    QLabel *identityLabel = nullptr;
    QRadioButton *chairmanButton = nullptr;
    QRadioButton *delegateButton = nullptr;
    QPushButton *setButton = nullptr;

    void build();

    const LanguageState &language_;
    participants::UnitIdentity &identity_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

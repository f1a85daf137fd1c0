#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "settings/displaysettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tavenra::display {
class RoomDisplay;
}

namespace tavenra::ui {

// The room display's settings: on or off, the address and port it listens on, and the
// address a page opens, with its room key, in full and as a QR code for a phone's or a
// TV's camera. A new key can be drawn at any time; the pages that hold the old one close.
// OK stores the settings (DisplaySettings owns them); the display follows them.
class DisplayDialog : public QDialog {
    Q_OBJECT
public:
    DisplayDialog(const LanguageState &language, settings::DisplaySettings &settings,
                  display::RoomDisplay &display, Notifier &notifier, QWidget *parent = nullptr);

    // Shows the settings in force.
    void showSettings();
    // OK: stores what the controls show, then closes; a failure is shown and the window stays.
    void storeAndClose();

private:
    QCheckBox *onBox = nullptr;
    QComboBox *addressList = nullptr;
    QSpinBox *portEdit = nullptr;
    QLineEdit *linkLine = nullptr;
    QLabel *qrPicture = nullptr;
    QLabel *statusLine = nullptr;
    QPushButton *newKeyButton = nullptr;

    settings::DisplayConfig shownConfig() const;
    void showLink();
    void showStatus();

    const LanguageState &language_;
    settings::DisplaySettings &settings_;
    display::RoomDisplay &display_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui

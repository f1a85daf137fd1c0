#pragma once

#include "base/state.h"

#include <QWidget>

class QLabel;

namespace tavenra::ui {

// The "connecting" splash shown while the serial ports are searched.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(const LanguageState &language, QWidget *parent = nullptr);
    QString text() const;

    // Show and paint now: the event loop does not run while the splash is up.
    void showNow();

private:
    QLabel *message_ = nullptr;
};

}  // namespace tavenra::ui

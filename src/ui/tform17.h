#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The password change window, created once at start and only shown and hidden afterwards.
class TForm17 : public QDialog {
    Q_OBJECT
public:
    explicit TForm17(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

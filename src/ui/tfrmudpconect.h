#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The network connection window, created once at start and only shown and hidden afterwards.
class TfrmUDPconect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUDPconect(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

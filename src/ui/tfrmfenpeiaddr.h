#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The address allocation window, created once at start and only shown and hidden afterwards.
class TfrmFenPeiAddr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFenPeiAddr(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

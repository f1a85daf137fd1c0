#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The sign-in window, created once at start and only shown and hidden afterwards.
class TfrmQianDao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQianDao(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

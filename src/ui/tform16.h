#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The vote projection window window, created once at start and only shown and hidden afterwards.
class TForm16 : public QDialog {
    Q_OBJECT
public:
    explicit TForm16(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

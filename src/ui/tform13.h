#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The login password window, created once at start and only shown and hidden afterwards.
class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The unit identity window, created once at start and only shown and hidden afterwards.
class Tfrmshenfenset : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmshenfenset(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

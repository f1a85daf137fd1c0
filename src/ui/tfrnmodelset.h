#pragma once

#include "app/state.h"

#include <QDialog>

namespace tavenra::ui {

// The speech mode window, created once at start and only shown and hidden afterwards.
class TfrnModelSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrnModelSet(SharedState &state, QWidget *parent = nullptr);

private:
    SharedState &state_;
};

}  // namespace tavenra::ui

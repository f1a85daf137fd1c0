#pragma once

#include <QPushButton>

namespace tavenra::ui {

// A push button whose caption wraps onto a second line when it does not fit: the English
// captions are longer than the buttons the pages were designed with.
class CaptionButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace tavenra::ui

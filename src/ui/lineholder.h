#pragma once

#include <QWidget>

class QLabel;

namespace tavenra::ui {

// Holds a line whose text changes often (a vote's result line, its countdown) so that a new
// text repaints the line alone. A label's new text otherwise lays out its whole window again,
// which costs an answer many times what drawing it does. The window is laid out again only
// when the line needs another height (a result that wraps onto a second line). A line
// hidden takes no room: the holder shows and hides as its label is shown and hidden.
class LineHolder : public QWidget {
public:
    // The label moves into the holder and fills it.
    LineHolder(QLabel *label, QWidget *parent);

    // Takes the height the line needs at the holder's width.
    void fit();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *label_;
};

}  // namespace tavenra::ui

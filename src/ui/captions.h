#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace tavenra::ui {

// One row of a window's caption table: the control's name, its Chinese caption (the one
// the window is designed with) and its English caption.
struct Caption {
    const char *control;
    const char *chinese;
    const char *english;
};

// Puts the captions of one language on the named children of root (buttons, labels, group
// boxes, check and radio boxes, the tabs of a QTabWidget whose page bears the name). The
// row named "" is the window's own title. Unknown names are passed over, so a table may
// name controls that a later build adds.
void applyCaptions(QWidget *root, std::initializer_list<Caption> table, bool english);

// The caption of one control in the given language, from a table ("" when not listed).
QString captionOf(std::initializer_list<Caption> table, const char *control, bool english);

}  // namespace tavenra::ui

#pragma once

#include "ui/micbutton.h"

#include <QWidget>

namespace tavenra::test {

// The button of one microphone on a page that shows the panel; null when the page has none.
inline ui::MicButton *micButton(const QWidget *page, int address)
{
    for (ui::MicButton *b : page->findChildren<ui::MicButton *>()) {
        if (b->address() == address)
            return b;
    }
    return nullptr;
}

}  // namespace tavenra::test

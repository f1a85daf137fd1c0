#pragma once

#include "app/notifier.h"

namespace tavenra::ui {

// Messages in the application's standard boxes, over whichever window is in front.
class MessageBoxNotifier : public Notifier {
public:
    void information(const QString &text) override;
    void error(const QString &text) override;
};

}  // namespace tavenra::ui

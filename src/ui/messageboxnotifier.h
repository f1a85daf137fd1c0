#pragma once

#include "base/notifier.h"

namespace tavenra::ui {

// Messages in the application's standard boxes, over whichever window is in front.
class MessageBoxNotifier : public Notifier {
public:
    void information(const QString &text) override;
    void error(const QString &text) override;
    // The same boxes, still modal to the operator, but the caller goes on at once.
    void notice(const QString &text) override;
    void noticeError(const QString &text) override;

    // The system has asked the console to stop: nobody is left to answer a message box, so
    // messages go to the standard error stream from now on.
    void sendToStandardError() { toStandardError_ = true; }

private:
    bool toStandardError_ = false;
};

}  // namespace tavenra::ui

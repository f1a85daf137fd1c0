#pragma once

#include "base/notifier.h"
#include "base/state.h"

#include <QMessageBox>
#include <QPointer>

#include <vector>

namespace tavenra::ui {

// Messages in the application's standard boxes, over whichever window is in front.
class MessageBoxNotifier : public Notifier {
public:
    void information(const QString &text) override;
    void error(const QString &text) override;
    // The same boxes, still modal to the operator, but the caller goes on at once. A notice
    // that is already showing is not shown again: its box counts how many times it came.
    void notice(const QString &text) override;
    void noticeError(const QString &text) override;

    // The language of what the boxes add to a text (a notice's count); Chinese until set.
    void setLanguage(const LanguageState &language) { language_ = &language; }

    // The system has asked the console to stop: nobody is left to answer a message box, so
    // messages go to the standard error stream from now on.
    void sendToStandardError() { toStandardError_ = true; }

private:
    void showNotice(QMessageBox::Icon icon, const QString &text);

    struct Showing {
        QPointer<QMessageBox> box;
        int times = 1;
    };
    std::vector<Showing> showing_;
    const LanguageState *language_ = nullptr;
    bool toStandardError_ = false;
};

}  // namespace tavenra::ui

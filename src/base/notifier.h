#pragma once

#include <QString>

namespace tavenra {

// Messages to the operator. Windows show them in message boxes; tests record them.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Shown to the operator, who answers before the handler goes on.
    virtual void information(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // Shown to the operator without waiting for the answer: for what happens while the link
    // is being read, which must go on being read (a vote's answers keep arriving).
    virtual void notice(const QString &text) { information(text); }
    virtual void noticeError(const QString &text) { error(text); }
};

// Hands every message on as a notice: the notifier of the receive path.
class NoticeNotifier : public Notifier {
public:
    explicit NoticeNotifier(Notifier &to) : to_(to) {}
    void information(const QString &text) override { to_.notice(text); }
    void error(const QString &text) override { to_.noticeError(text); }

private:
    Notifier &to_;
};

}  // namespace tavenra

/*
 * Shows messages in two ways: information and error open a box and wait for the answer, while
 * notice and noticeError go through showNotice, which returns at once. showNotice remembers the
 * boxes still open so that a repeated notice is counted in its box. After sendToStandardError all
 * of them write to stderr instead.
 */
#include "ui/messageboxnotifier.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>

namespace tavenra::ui {

void MessageBoxNotifier::information(const QString &text)
{
    if (toStandardError_) {
        std::fprintf(stderr, "tavenra: %s\n", qPrintable(text));
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Tavenra"), text);
}

void MessageBoxNotifier::error(const QString &text)
{
    if (toStandardError_) {
        std::fprintf(stderr, "tavenra: %s\n", qPrintable(text));
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Tavenra"), text);
}

void MessageBoxNotifier::showNotice(QMessageBox::Icon icon, const QString &text)
{
    if (toStandardError_) {
        std::fprintf(stderr, "tavenra: %s\n", qPrintable(text));
        return;
    }
    // A closed box is hidden first and deleted a little later, so both states are tested. The loop
    // below relies on this, as it uses each remaining pointer without a check.
    showing_.erase(
        std::remove_if(showing_.begin(), showing_.end(),
                       [](const Showing &s) { return s.box.isNull() || !s.box->isVisible(); }),
        showing_.end());
    // Each failing block of a burst raises the same notice: one box, counting, instead of a
    // stack of boxes to be answered one by one.
    for (Showing &s : showing_) {
        // Icon and text must both match. The third arrival of one notice finds times at 2 and
        // makes the box say 3.
        if (s.box->icon() == icon && s.box->text() == text) {
            ++s.times;
            const LanguageState chinese;
            s.box->setInformativeText(
                (language_ ? *language_ : chinese)
                    .text("同样的情况共发生了 %1 次。", "This happened %1 times.")
                    .arg(s.times));
            return;
        }
    }
    auto *box = new QMessageBox(icon, QStringLiteral("Tavenra"), text, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // The box deletes itself on closing; the list only watches it through a QPointer.
    showing_.push_back(Showing{box, 1});
    box->show();
}

void MessageBoxNotifier::notice(const QString &text) { showNotice(QMessageBox::Information, text); }

void MessageBoxNotifier::noticeError(const QString &text)
{
    showNotice(QMessageBox::Critical, text);
}

}  // namespace tavenra::ui

#include "ui/messageboxnotifier.h"

#include <QApplication>
#include <QMessageBox>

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

namespace {

void openBox(QMessageBox::Icon icon, const QString &text)
{
    auto *box = new QMessageBox(icon, QStringLiteral("Tavenra"), text, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

}  // namespace

void MessageBoxNotifier::notice(const QString &text)
{
    if (toStandardError_) {
        std::fprintf(stderr, "tavenra: %s\n", qPrintable(text));
        return;
    }
    openBox(QMessageBox::Information, text);
}

void MessageBoxNotifier::noticeError(const QString &text)
{
    if (toStandardError_) {
        std::fprintf(stderr, "tavenra: %s\n", qPrintable(text));
        return;
    }
    openBox(QMessageBox::Critical, text);
}

}  // namespace tavenra::ui

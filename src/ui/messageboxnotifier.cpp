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

}  // namespace tavenra::ui

#include "ui/messageboxnotifier.h"

#include <QApplication>
#include <QMessageBox>

namespace tavenra::ui {

void MessageBoxNotifier::information(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Tavenra"), text);
}

void MessageBoxNotifier::error(const QString &text)
{
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Tavenra"), text);
}

}  // namespace tavenra::ui

#include "app/console.h"
#include "app/signals.h"
#include "ui/tfrmmain.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavenra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavenra"));
    QApplication::setQuitOnLastWindowClosed(false);

    tavenra::app::Console console{tavenra::app::ConsoleOptions{}};
    QObject::connect(&console, &tavenra::app::Console::finished, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    // A stop asked for during start-up waits until the windows exist, then closes the
    // console the same way as its window's close button.
    bool started = false;
    bool closeWanted = false;
    tavenra::app::installQuitSignals([&] {
        console.stopAsked();
        // A message box waiting for the operator must not hold the shutdown up.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        if (started)
            console.mainWindow()->close();
        else
            closeWanted = true;
    });
    console.start();
    started = true;
    if (closeWanted)
        console.mainWindow()->close();
    return app.exec();
}

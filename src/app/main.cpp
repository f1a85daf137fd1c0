#include "app/console.h"
#include "app/instancelock.h"
#include "app/signals.h"
#include "settings/language.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavenra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavenra"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Nothing is read for writing, bound or sent before the folder is ours.
    const QString folder = tavenra::app::programFolder();
    tavenra::app::InstanceLock lock(folder);
    if (!lock.acquired()) {
        tavenra::settings::Language language;
        language.load(tavenra::settings::SysIni(folder, language.state()));
        const QString text = lock.refusalText(language.state().english());
        std::fprintf(stderr, "tavenra: %s\n", qPrintable(text));
        // Without a screen nobody could answer the box.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::critical(nullptr, QStringLiteral("Tavenra"), text);
        return 1;
    }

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

#include "app/busytime.h"

#include <QCursor>
#include <QGuiApplication>

namespace tavenra::app {

void BusyTime::pause(int ms)
{
    if (ms <= 0 || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        inner_.pause(ms);
        return;
    }
    // The window system takes the cursor at once (no turn of the loop is needed), which is
    // what makes it show during a pause that handles nothing.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    inner_.pause(ms);
}

}  // namespace tavenra::app

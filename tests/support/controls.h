#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace tavenra::test {

// Stops the test: a control a test needs is not where the window's object names say.
[[noreturn]] inline void controlNotFound(const QObject *window, const QString &objectName,
                                         const char *type, const QList<QObject *> &found)
{
    const QString where = window->objectName().isEmpty()
                              ? QString::fromLatin1(window->metaObject()->className())
                              : window->objectName();
    QString why;
    if (found.isEmpty())
        why = QStringLiteral("none");
    else if (found.size() > 1)
        why = QStringLiteral("%1 controls").arg(found.size());
    else
        why = QStringLiteral("a %1").arg(QLatin1String(found.first()->metaObject()->className()));
    qFatal("test::control: %s wants one %s named \"%s\", and finds %s", qUtf8Printable(where), type,
           qUtf8Printable(objectName), qUtf8Printable(why));
}

// The control of a window that has this object name (the designer's: "Button4", "SpinEdit3"),
// anywhere inside it. Tests reach a window's controls only this way, as the window keeps its
// widgets to itself. A name that is missing, held by two objects, or held by something that
// is not a T stops the test there, saying which.
template <typename T>
T *control(const QObject *window, const QString &objectName)
{
    const QList<QObject *> found = window->findChildren<QObject *>(objectName);
    T *only = found.size() == 1 ? qobject_cast<T *>(found.first()) : nullptr;
    if (!only)
        controlNotFound(window, objectName, T::staticMetaObject.className(), found);
    return only;
}

}  // namespace tavenra::test

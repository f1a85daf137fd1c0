#pragma once

#include <QString>
#include <QWidget>

namespace tavenra::ui {

// A child control with its documented name (also its objectName, so tests find it) at its
// documented place.
template <typename W>
W *place(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A child control with its documented name, placed by its parent's layout.
template <typename W>
W *named(QWidget *parent, const char *name)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace tavenra::ui

#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace tavenra::test {

// A click on the left edge, where a check box has its indicator.
inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
}

}  // namespace tavenra::test

/*
 * Writes a table's captions onto widgets found by object name, or looks up a single caption
 * without touching a widget.
 */
#include "ui/captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include <cstring>

namespace tavenra::ui {

namespace {

void setCaption(QWidget *root, const QString &name, const QString &text)
{
    if (name.isEmpty()) {
        root->setWindowTitle(text);
        return;
    }
    // findChild() searches below root only, so root's own name is compared first.
    QWidget *w = root->objectName() == name ? root : root->findChild<QWidget *>(name);
    if (!w)
        return;
    // Buttons, group boxes and tabs take '&' as a shortcut marker; captions mean it literally.
    QString literal = text;
    // "A & B" becomes "A && B", which these widgets show as a single '&'. Labels get the unchanged
    // text.
    literal.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(literal);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(literal);
    // A page of a tab widget: its caption is the tab's text.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            const int i = tabs->indexOf(w);
            if (i >= 0)
                tabs->setTabText(i, literal);
            break;
        }
    }
}

}  // namespace

void applyCaptions(QWidget *root, std::initializer_list<Caption> table, bool english)
{
    for (const Caption &c : table)
        setCaption(root, QLatin1String(c.control),
                   QString::fromUtf8(english ? c.english : c.chinese));
}

QString captionOf(std::initializer_list<Caption> table, const char *control, bool english)
{
    // The first matching row wins if a name is listed twice.
    for (const Caption &c : table) {
        if (std::strcmp(c.control, control) == 0)
            return QString::fromUtf8(english ? c.english : c.chinese);
    }
    return QString();
}

}  // namespace tavenra::ui

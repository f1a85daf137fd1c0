#include "ui/lineholder.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace tavenra::ui {

LineHolder::LineHolder(QLabel *label, QWidget *parent) : QWidget(parent), label_(label)
{
    setObjectName(label->objectName() + QStringLiteral("Holder"));
    label->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumWidth(label->minimumWidth());
    label->installEventFilter(this);
    fit();
}

bool LineHolder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setVisible(!label_->isHidden());
    return QWidget::eventFilter(watched, event);
}

bool LineHolder::event(QEvent *event)
{
    // A label asks its parent to lay out again whenever its text changes; here that only
    // means checking the height.
    if (event->type() == QEvent::LayoutRequest) {
        fit();
        return true;
    }
    return QWidget::event(event);
}

void LineHolder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
    fit();
}

void LineHolder::fit()
{
    const int wanted = std::max(label_->minimumHeight(), label_->hasHeightForWidth() && width() > 0
                                                             ? label_->heightForWidth(width())
                                                             : label_->sizeHint().height());
    if (minimumHeight() != wanted || maximumHeight() != wanted) {
        setFixedHeight(wanted);
        // A hidden holder gets no resize event until it is shown, and maybe not then.
        label_->setGeometry(rect());
    }
}

}  // namespace tavenra::ui

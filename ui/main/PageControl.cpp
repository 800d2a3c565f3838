#include "ui/main/PageControl.h"

#include "ui/main/PageTabBar.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

namespace velkor::ui {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent), bar_(new PageTabBar(this)) {
    setTabBar(bar_);
}

QSize PageControl::PageSize() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).size();
}

void PageControl::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Shift+Tab go round the pages as Qt's tab widget does, over the hidden ones
    // as well as the disabled ones.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!tab || !(event->modifiers() & Qt::ControlModifier)) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    bar_->StepCurrent(back ? -1 : 1, true);
}

}  // namespace velkor::ui

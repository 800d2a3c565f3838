#include "ui/main/PageControl.h"

#include "ui/main/PageTabBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

namespace velkor::ui {
namespace {

// Qt reports a tab widget focused whenever its tab bar, its focus proxy, has the focus; a screen
// reader would then hear of a nameless pane focused beside the current tab. The control is
// focused only when it holds the focus itself.
class PageControlAccessible : public QAccessibleWidget {
public:
    explicit PageControlAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::Client) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = QApplication::focusWidget() == widget();
        return s;
    }
};

QAccessibleInterface* PageControlFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(PageControl::staticMetaObject.className()))
        if (auto* control = qobject_cast<PageControl*>(object)) return new PageControlAccessible(control);
    return nullptr;
}

}  // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent), bar_(new PageTabBar(this)) {
    // Once, before any control's interface is asked for (windows are made on the main thread).
    static const bool installed = [] {
        QAccessible::installFactory(&PageControlFactory);
        return true;
    }();
    (void)installed;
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

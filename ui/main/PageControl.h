// A tab widget that tells the size its pages get for its current size, also before Qt has
// laid it out (a hidden or just-resized tab widget updates its pages only later).
#pragma once

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>

namespace velkor::ui {

class PageControl : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

    QSize PageSize() const {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).size();
    }
};

}  // namespace velkor::ui

// A tab widget that tells the size its pages get for its current size, also before Qt has
// laid it out (a hidden or just-resized tab widget updates its pages only later), and whose
// hidden tabs assistive technology is not told are showing (PageTabBar).
#pragma once

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>

#include "ui/main/PageTabBar.h"

namespace velkor::ui {

class PageControl : public QTabWidget {
public:
    explicit PageControl(QWidget* parent = nullptr) : QTabWidget(parent) { setTabBar(new PageTabBar(this)); }

    QSize PageSize() const {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).size();
    }
};

}  // namespace velkor::ui

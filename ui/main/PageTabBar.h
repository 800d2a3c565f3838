// The tab bar of the main window's page controls. Qt reports a tab hidden with setTabVisible to
// assistive technology as showing, so a screen reader would list pages the user cannot reach
// (the unused fourth test page, the settings and status pages of the tests not shown); this
// bar's tabs are reported as they are: a hidden tab is invisible and cannot be pressed, and only
// the current tab is focused while the bar has the keyboard focus.
#pragma once

#include <QTabBar>

namespace velkor::ui {

class PageTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit PageTabBar(QWidget* parent = nullptr);
};

}  // namespace velkor::ui

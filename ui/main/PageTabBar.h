// The tab bar of the main window's page controls. Qt reports a tab hidden with setTabVisible to
// assistive technology as showing, so a screen reader would list pages the user cannot reach
// (the unused fourth test page, the settings and status pages of the tests not shown); this
// bar's tabs are reported as they are: a hidden tab is invisible and cannot be pressed, and
// while the bar has the keyboard focus its current tab is the one focused object. Qt's arrow
// keys and wheel pass over disabled tabs but stop on hidden ones; this bar's pass over both, so
// no key shows a page the user cannot reach.
#pragma once

#include <QTabBar>

namespace velkor::ui {

class PageTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit PageTabBar(QWidget* parent = nullptr);

    // Makes current the nearest tab in the direction step (+1 or -1) from the current one that
    // the user can reach (shown and enabled); with wrap the search goes on from the other end.
    // Returns whether the current tab changed.
    bool StepCurrent(int step, bool wrap);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int wheelAngle_ = 0;  // a fine wheel's turn not yet a whole step
};

}  // namespace velkor::ui

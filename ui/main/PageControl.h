// A tab widget that tells the size its pages get for its current size, also before Qt has
// laid it out (a hidden or just-resized tab widget updates its pages only later), whose hidden
// tabs assistive technology is not told are showing (PageTabBar), which is not reported focused
// beside its bar's current tab, and whose keys, like its bar's, never show a hidden page.
#pragma once

#include <QTabWidget>

namespace velkor::ui {

class PageTabBar;

class PageControl : public QTabWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent = nullptr);

    QSize PageSize() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PageTabBar* bar_;
};

}  // namespace velkor::ui

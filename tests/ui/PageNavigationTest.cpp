// The keys, the wheel and the mouse move a page control only among the pages the user can reach:
// never to the unused fourth test page, and on the settings and status bars never away from the
// page of the test shown.
#include "support/MainWindowFixture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

#include <array>
#include <functional>

namespace velkor::test {
namespace {

class PageNavigationTest : public MainWindowTest {
protected:
    PageNavigationTest() {
        MakeWindow();
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
    }
};

// A key as the keyboard gives it to the focused bar: what the bar leaves goes on to its page control.
void Key(QTabBar* bar, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(bar, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(bar, &release);
}

void Click(QTabBar* bar, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
}

void Wheel(QTabBar* bar, int angle) {
    const QPointF at = bar->tabRect(bar->currentIndex()).center();
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
}

// Where each input takes the test pages' bar from BLER, ATER/ADER and Performance. The settings
// and status bars show one tab only, so there every input leaves the page where it is.
TEST_F(PageNavigationTest, KeysAndWheelNeverMakeAHiddenPageCurrent) {
    struct Case {
        const char* input;
        std::function<void(QTabBar*)> send;
        std::array<int, 3> testPageAfter;
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](QTabBar* bar) { Key(bar, k, m); };
    };
    const Case cases[] = {
        {"Right", key(Qt::Key_Right), {1, 2, 2}},
        {"Left", key(Qt::Key_Left), {0, 0, 1}},
        {"Down", key(Qt::Key_Down), {0, 1, 2}},
        {"Up", key(Qt::Key_Up), {0, 1, 2}},
        {"Home", key(Qt::Key_Home), {0, 1, 2}},
        {"End", key(Qt::Key_End), {0, 1, 2}},
        {"Ctrl+Tab", key(Qt::Key_Tab, Qt::ControlModifier), {1, 2, 0}},
        {"Ctrl+Shift+Tab", key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), {2, 0, 1}},
        {"Ctrl+PgDown", key(Qt::Key_PageDown, Qt::ControlModifier), {0, 1, 2}},
        {"Ctrl+PgUp", key(Qt::Key_PageUp, Qt::ControlModifier), {0, 1, 2}},
        {"wheel down", [](QTabBar* bar) { Wheel(bar, -120); }, {1, 2, 2}},
        {"wheel up", [](QTabBar* bar) { Wheel(bar, 120); }, {0, 0, 1}},
    };
    ui::TfrmMain& w = *window_;
    for (const Case& c : cases) {
        for (QTabWidget* control : {w.pgFun, w.pgSetting, w.pgInfo}) {
            for (int page = 0; page < 3; ++page) {
                SCOPED_TRACE(std::string(c.input) + " on " + control->objectName().toStdString() + " from page " +
                             std::to_string(page));
                w.pgFun->setCurrentIndex(page);
                QTabBar* bar = control->tabBar();
                bar->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(bar->hasFocus());
                c.send(bar);
                for (QTabWidget* shown : {w.pgFun, w.pgSetting, w.pgInfo})
                    EXPECT_TRUE(shown->isTabVisible(shown->currentIndex())) << shown->objectName().toStdString();
                EXPECT_EQ(w.pgFun->currentIndex(), control == w.pgFun ? c.testPageAfter[page] : page);
                EXPECT_EQ(w.pgSetting->currentIndex(), w.pgFun->currentIndex());
                EXPECT_EQ(w.pgInfo->currentIndex(), w.pgFun->currentIndex());
            }
        }
    }
}

// A click anywhere along a bar lands on a tab it shows, or on none.
TEST_F(PageNavigationTest, AClickAlongABarNeverMakesAHiddenPageCurrent) {
    ui::TfrmMain& w = *window_;
    for (QTabWidget* control : {w.pgFun, w.pgSetting, w.pgInfo}) {
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(control->objectName().toStdString() + " from page " + std::to_string(page));
            QTabBar* bar = control->tabBar();
            for (int x = 1; x < bar->width(); x += 4) {
                w.pgFun->setCurrentIndex(page);
                Click(bar, QPoint(x, bar->height() / 2));
                ASSERT_TRUE(control->isTabVisible(control->currentIndex())) << "x " << x;
                EXPECT_EQ(w.pgSetting->currentIndex(), w.pgFun->currentIndex());
            }
        }
    }
}

}  // namespace
}  // namespace velkor::test

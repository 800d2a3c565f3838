/*
 * Gives the program its built-in look: a Qt style sheet for its windows, tabs, group boxes,
 * buttons, text fields, status bar and menus, and two palette helpers for single widgets. The page
 * colour lives in one constant, shared by the style sheet's tab pane and by the widgets that
 * FillWithPageColour fills, so the two match.
 */
#include "ui/BuiltInStyle.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace velkor::ui {
namespace {

// The background of a tab widget's page.
constexpr QRgb kPageColour = 0xf7f9fd;

}  // namespace

// The %1 in the pane rule becomes the page colour through QColor::name(), so 0xf7f9fd is written
// as "#f7f9fd".
QString BuiltInStyleSheet() {
    return QStringLiteral(R"(
QMainWindow, QDialog { background: #eef3fa; }
QTabWidget::pane { border: 1px solid #9fb4d3; border-radius: 3px; background: %1; top: -1px; }
QTabBar::tab {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fd, stop:1 #d8e4f3);
    border: 1px solid #9fb4d3; border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px;
    padding: 3px 10px; margin-right: 1px; color: #1d3557;
}
QTabBar::tab:selected { background: #f7f9fd; font-weight: bold; }
QTabBar::tab:!selected { margin-top: 2px; }
QTabBar::tab:selected:focus { border-color: #1f5fbf; color: #1f5fbf; }
QGroupBox { border: 1px solid #a9bcd9; border-radius: 4px; margin-top: 8px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; color: #1d3557; }
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfdff, stop:1 #dbe6f4);
    border: 1px solid #8ea6c9; border-radius: 3px; padding: 1px 2px; color: #10243f;
}
QPushButton:hover { background: #e9f1fb; }
QPushButton:pressed { background: #c9d9ee; }
QPushButton:disabled, QToolButton:disabled { color: #8a96a8; }
QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px; }
QToolButton:hover { border-color: #8ea6c9; background: #e3ecf8; }
QPushButton:focus, QToolButton:focus { border: 1px solid #1f5fbf; }
QPlainTextEdit { border: 1px solid #8ea6c9; padding: 1px; }
QPlainTextEdit:focus { border: 2px solid #1f5fbf; padding: 0px; }
QStatusBar { background: #dde7f4; }
QStatusBar QLabel { border: 1px solid #a9bcd9; padding: 0 4px; background: #f3f7fc; }
QMenuBar { background: transparent; }
QMenuBar::item:selected { background: #cddcf0; border-radius: 3px; }
QMenu { background: #f7f9fd; border: 1px solid #9fb4d3; }
QMenu::item:selected { background: #cddcf0; color: #10243f; }
)")
        .arg(QColor(kPageColour).name());
}

void KeepTextColourWhenDisabled(QWidget& widget) {
    QPalette palette = widget.palette();
    // Copies the active window-text colour into the disabled group, so a disabled widget's text
    // keeps its enabled colour; every other role and group stays as it was.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    // The widget's palette is edited as a copy and only takes effect once it is set back.
    widget.setPalette(palette);
}

void FillWithPageColour(QWidget& widget) {
    QPalette palette = widget.palette();
    // With no group given, setColor changes the Window role in every colour group, active,
    // inactive and disabled alike.
    palette.setColor(QPalette::Window, QColor(kPageColour));
    widget.setPalette(palette);
    // Without auto-fill the widget does not paint its Window role behind itself, so the new colour
    // would not show.
    widget.setAutoFillBackground(true);
}

}  // namespace velkor::ui

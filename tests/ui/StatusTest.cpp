/*
 * Tests the main window's status bar, message boxes, tray title, sound and exit, each on a fresh
 * window. Boxes and sounds are recorded in the fixture's desktop_ rather than shown or played, so
 * each test checks desktop_.Boxes and desktop_.Sounds after driving the window's handlers
 * directly.
 */
#include "support/MainWindowFixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStatusBar>
#include <QFontMetrics>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

namespace velkor::test {
namespace {

class StatusTest : public MainWindowTest {
protected:
    // Building the window in the constructor gives every test a ready window_ before its body
    // runs.
    StatusTest() { MakeWindow(); }
};

// True when the label shows its whole text.
bool ShowsWhole(const QLabel& label) {
    // Compares the text's pixel advance in the label's own font with the width inside its frame,
    // so a clipped or elided label fails; an empty text measures 0 and always passes.
    return QFontMetrics(label.font()).horizontalAdvance(label.text()) <= label.contentsRect().width();
}

// The status bar as the user sees it after start: step texts on the left, the disc in the
// middle, the driver on the right, each whole; a long step text widens its panel up to 600.
TEST_F(StatusTest, ThePanelsStandLeftToRightAndShowTheirTextsWhole) {
    ui::TfrmMain& w = *window_;
    SizeClientPanel(792, 525);
    w.cmdChkDiscSize0->click();
    const QLabel& step = *w.SbarPanel0;
    const QLabel& disc = *w.SbarPanel1;
    const QLabel& driver = *w.SbarPanel2;
    EXPECT_EQ(step.text(), QStringLiteral("Disc size : 0 blocks"));
    EXPECT_EQ(disc.text(), QStringLiteral("(20) YUDEN000T02 [Taiyo Yuden Company Limited]"));
    EXPECT_EQ(driver.text(), QStringLiteral("Driver : ASPI"));
    EXPECT_EQ(step.width(), 300);
    EXPECT_EQ(disc.width(), 360);
    EXPECT_EQ(driver.width(), 100);
    EXPECT_LT(step.geometry().right(), disc.x());
    EXPECT_LT(disc.geometry().right(), driver.x());
    for (const QLabel* panel : {&step, &disc, &driver}) {
        EXPECT_TRUE(ShowsWhole(*panel)) << panel->text().toStdString();
        // Each panel must lie fully inside the bar's rectangle, so none is pushed past its right
        // edge.
        EXPECT_TRUE(w.Sbar->rect().contains(panel->geometry())) << panel->text().toStdString();
    }

    SizeClientPanel(1400, 525);
    // Three copies of a long step text are far wider than 600 pixels, so the step panel stops at
    // its cap while the disc panel keeps its 360.
    w.SetStatus(QStringLiteral("Disc size : 2295104 blocks, layer 0 end address : 1147551").repeated(3));
    QApplication::processEvents();  // the bar lays its panels out again
    EXPECT_EQ(step.width(), 600);
    EXPECT_EQ(disc.width(), 360);
    EXPECT_LT(step.geometry().right(), disc.x());
}

TEST_F(StatusTest, BoxesGoThroughTheDesktopWithTheirKind) {
    ui::TfrmMain& w = *window_;
    w.ShowError(QStringLiteral("Unable to create file !"));
    w.ShowWarning(QStringLiteral("a\nb"));
    ASSERT_EQ(desktop_.Boxes.size(), 2u);
    EXPECT_EQ(desktop_.Boxes[0].Request.Icon, ui::BoxIcon::Error);
    EXPECT_EQ(desktop_.Boxes[0].Request.Buttons, ui::BoxButtons::Ok);
    EXPECT_EQ(desktop_.Boxes[1].Request.Icon, ui::BoxIcon::Warning);
    EXPECT_EQ(desktop_.Boxes[1].Request.Text, QStringLiteral("a\nb"));
}

TEST_F(StatusTest, TrayTitleShowsTheRunningPagesProgress) {
    ui::TfrmMain& w = *window_;
    w.SeSkinForm1MinToTray();
    EXPECT_TRUE(w.tmrUpdateTray->isActive());

    // Idle: nothing changes.
    w.tmrUpdateTrayTimer();
    EXPECT_EQ(w.AppTitle, QStringLiteral("Velkor2"));

    w.cmdStartTest->setEnabled(false);  // a test runs
    w.lblProgress0->setText(QStringLiteral("42.5"));
    w.lblProgress1->setText(QStringLiteral("7.0"));
    w.lblProgress2->setText(QStringLiteral("99.9"));
    struct Case {
        int page;
        const char* title;
    };
    // The title reads "Velkor2 - <page's test> (<that page's progress> %)", taking the progress
    // label of the current page only.
    for (const Case c : {Case{0, "Velkor2 - Scanning BLER (42.5 %)"}, Case{1, "Velkor2 - Scanning ATIP/ADIP (7.0 %)"},
                         Case{2, "Velkor2 - Testing Performance (99.9 %)"}}) {
        w.pgFun->setCurrentIndex(c.page);
        w.tmrUpdateTrayTimer();
        EXPECT_EQ(w.AppTitle, QString::fromLatin1(c.title));
        // TrayIcon can be null; when it exists its tip is the title cut to its first 63
        // characters.
        if (w.TrayIcon) {
            EXPECT_EQ(w.TrayIcon->toolTip(), QString::fromLatin1(c.title).left(63));
        }
    }

    // The resize handler stops the tray timer started by minimising to the tray.
    w.SeSkinForm1Resize();
    EXPECT_FALSE(w.tmrUpdateTray->isActive());
}

TEST_F(StatusTest, SoundFileIsPlayedAsStoredAndBlanksStayInThePath) {
    // A path with blanks reaches the desktop as one unchanged entry, not split into words.
    window_->PlaySoundFile(QStringLiteral("/home/a user/scan done.wav"));
    ASSERT_EQ(desktop_.Sounds.size(), 1u);
    EXPECT_EQ(desktop_.Sounds[0], QStringLiteral("/home/a user/scan done.wav"));
}

TEST_F(StatusTest, RealTimeWarningOnlyAfterStartUp) {
    ui::TfrmMain& w = *window_;
    w.chkRTChart0->setChecked(true);
    // While Initializing is true, checking the real-time chart raises no box; after it, checking
    // warns once and unchecking adds no box, so the count stays 1.
    w.Initializing = true;
    w.chkRTChart0Click();
    EXPECT_TRUE(desktop_.Boxes.empty());
    w.Initializing = false;
    w.chkRTChart0Click();
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_EQ(desktop_.Boxes[0].Request.Icon, ui::BoxIcon::Warning);
    EXPECT_EQ(desktop_.Boxes[0].Request.Text,
              QStringLiteral("It will reduce the precision of your scan seriously. \n\nIt is recommended to uncheck this option."));
    w.chkRTChart0->setChecked(false);
    w.chkRTChart0Click();
    EXPECT_EQ(desktop_.Boxes.size(), 1u);
}

TEST_F(StatusTest, ExitClosesTheWindow) {
    // The exit handler hides the window, checked through isVisible.
    window_->cmdExitClick();
    EXPECT_FALSE(window_->isVisible());
}

}  // namespace
}  // namespace velkor::test

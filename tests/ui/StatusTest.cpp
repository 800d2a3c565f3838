#include "support/MainWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

namespace velkor::test {
namespace {

class StatusTest : public MainWindowTest {
protected:
    StatusTest() { MakeWindow(); }
};

TEST_F(StatusTest, EachSetterWritesItsOwnPanel) {
    ui::TfrmMain& w = *window_;
    w.SetStatus(QStringLiteral("Detecting disc size ..."));
    w.SetDiscStatus(QStringLiteral("DVD+R"));
    w.SetDriverStatus(QStringLiteral("SPTI"));
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Detecting disc size ..."));
    EXPECT_EQ(w.SbarPanel1->text(), QStringLiteral("DVD+R"));
    EXPECT_EQ(w.SbarPanel2->text(), QStringLiteral("SPTI"));
    w.ClearStatus();
    EXPECT_EQ(w.SbarPanel0->text(), QString());
    EXPECT_EQ(w.SbarPanel1->text(), QStringLiteral("DVD+R"));
    EXPECT_EQ(w.SbarPanel0->minimumWidth(), 300);
    EXPECT_EQ(w.SbarPanel1->width(), 360);
    EXPECT_EQ(w.SbarPanel2->width(), 100);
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
    for (const Case c : {Case{0, "Velkor2 - Scanning BLER (42.5 %)"}, Case{1, "Velkor2 - Scanning ATIP/ADIP (7.0 %)"},
                         Case{2, "Velkor2 - Testing Performance (99.9 %)"}}) {
        w.pgFun->setCurrentIndex(c.page);
        w.tmrUpdateTrayTimer();
        EXPECT_EQ(w.AppTitle, QString::fromLatin1(c.title));
        if (w.TrayIcon) {
            EXPECT_EQ(w.TrayIcon->toolTip(), QString::fromLatin1(c.title).left(63));
        }
    }

    w.SeSkinForm1Resize();
    EXPECT_FALSE(w.tmrUpdateTray->isActive());
}

TEST_F(StatusTest, SoundFileIsPlayedAsStoredAndBlanksStayInThePath) {
    window_->PlaySoundFile(QStringLiteral("/home/a user/scan done.wav"));
    ASSERT_EQ(desktop_.Sounds.size(), 1u);
    EXPECT_EQ(desktop_.Sounds[0], QStringLiteral("/home/a user/scan done.wav"));
}

TEST_F(StatusTest, RealTimeWarningOnlyAfterStartUp) {
    ui::TfrmMain& w = *window_;
    w.chkRTChart0->setChecked(true);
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
    window_->cmdExitClick();
    EXPECT_FALSE(window_->isVisible());
}

}  // namespace
}  // namespace velkor::test

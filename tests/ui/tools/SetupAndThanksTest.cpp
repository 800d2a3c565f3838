// The setup window against a scratch settings file, and the thanks window's links.
#include "support/ToolWindowFixture.h"
#include "ui/tools/TThanks.h"
#include "ui/tools/TVLSetup.h"

#include "drive/OSInfo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace velkor {
namespace {

using SetupTest = ToolWindowFixture;

// Gives <missing> for an absent key, so the tests can tell an empty stored path from no stored
// value.
std::string Stored(const char* name) { return OSInfo::ReadStr("Velkor", name, "<missing>"); }

TEST_F(SetupTest, WithoutSettingsTheEditsAreEmptyAndTheBoxChecked) {
    ui::TVLSetup w;
    EXPECT_EQ(w.txtScanDone->text(), "");
    EXPECT_EQ(w.txtLangFile->text(), "");
    EXPECT_TRUE(w.chkShowSummaryRpt->isChecked());
}

TEST_F(SetupTest, ClosingWithoutSaveStoresOnlyTheSummarySwitch) {
    OSInfo::WriteStr("Velkor", "ScanDone_SoundFile", "/sounds/done.wav");
    OSInfo::WriteStr("Velkor", "LanguageFile", "/lang/Deutsch.ini");
    {
        ui::TVLSetup w;
        EXPECT_EQ(w.txtScanDone->text(), "/sounds/done.wav");
        w.chkShowSummaryRpt->setChecked(false);
        // Clears the sound path in the edit only; with reject it is never stored.
        w.cmdRmvSnd0Click();
        w.txtLangFile->setText("/elsewhere/Other.ini");
        w.reject();  // the close box
    }
    // The default 1 would hide a missing write, so reading 0 shows that reject stored the
    // unchecked box.
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "ShowSummaryReport", 1), 0);
    EXPECT_EQ(Stored("ScanDone_SoundFile"), "/sounds/done.wav");
    EXPECT_EQ(Stored("LanguageFile"), "/lang/Deutsch.ini");
}

TEST_F(SetupTest, SaveStoresBothPathsAsChosen) {
    OSInfo::WriteStr("Velkor", "ScanDone_SoundFile", "/sounds/done.wav");
    // FileAnswers are used in order, one per file dialog; an empty answer acts as a cancelled
    // dialog.
    desktop_.FileAnswers.push_back({});  // the sound dialog: cancelled
    desktop_.FileAnswers.push_back({"/home/user/lang/Français.ini", 0});
    {
        ui::TVLSetup w;
        w.cmdRmvSnd0Click();
        w.cmdSelSnd0Click();  // cancelled: nothing changes
        EXPECT_EQ(w.txtScanDone->text(), "");
        w.cmdSelLangFile0Click();
        w.cmdSaveClick();
        EXPECT_FALSE(w.isVisible());
    }
    // An empty string, not <missing>: save writes the cleared sound path.
    EXPECT_EQ(Stored("ScanDone_SoundFile"), "");
    EXPECT_EQ(Stored("LanguageFile"), "/home/user/lang/Français.ini");
    // Here the default is 0, so 1 proves the checked box was written.
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "ShowSummaryReport", 0), 1);
    ASSERT_EQ(desktop_.FileRequests.size(), 2u);
    EXPECT_EQ(desktop_.FileRequests[0].Filters, QStringList{"Wav files (*.wav *.WAV)"});
    EXPECT_EQ(desktop_.FileRequests[1].Filters, QStringList{"INI files (*.ini *.INI)"});
}

// Each of the six link labels must hold an https address and open it through the desktop on a
// left-button release.
TEST_F(SetupTest, ThanksLinksOpenTheirAddressesThroughTheDesktop) {
    ui::TThanks w;
    w.show();
    const std::vector<ui::TUrlLabel*> links = {w.suiURLLabel1, w.suiURLLabel2, w.suiURLLabel3,
                                               w.suiURLLabel4, w.suiURLLabel5, w.suiURLLabel6};
    for (ui::TUrlLabel* link : links) {
        EXPECT_TRUE(link->Url().scheme() == "https") << link->text().toStdString();
        // A release at (2, 2) inside each label; sendEvent delivers it at once, so each open is
        // recorded before the next link.
        const QPointF inside(2, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, link->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(link, &release);
    }
    ASSERT_EQ(desktop_.OpenedUrls.size(), 6u);
    // URLs open in link order, each exactly once.
    for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(desktop_.OpenedUrls[i], links[i]->Url());
    w.cmdOKClick();
    EXPECT_FALSE(w.isVisible());
}

// The links take the keyboard focus by Tab, in their order after OK, and show it; Enter on a link
// opens it through the desktop as a click does, and leaves the window open.
TEST_F(SetupTest, ThanksLinksTakeTheFocusByTabAndOpenByEnter) {
    ui::TThanks w;
    w.show();
    w.activateWindow();
    // The window is made active so setFocus and the key events reach its widgets.
    QApplication::setActiveWindow(&w);
    const std::vector<ui::TUrlLabel*> links = {w.suiURLLabel1, w.suiURLLabel2, w.suiURLLabel3,
                                               w.suiURLLabel4, w.suiURLLabel5, w.suiURLLabel6};
    const auto press = [](QWidget* target, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    w.cmdOK->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> visited;
    // Seven Tab presses for six links: the last one must wrap round to OK.
    for (size_t i = 0; i <= links.size(); ++i) {
        press(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> expected(links.begin(), links.end());
    expected.push_back(w.cmdOK);
    EXPECT_EQ(visited, expected);

    // Taken while OK still holds the focus, so this is the label's unfocused look.
    const QImage unfocused = w.suiURLLabel1->grab().toImage();
    for (size_t i = 0; i < links.size(); ++i) {
        links[i]->setFocus(Qt::TabFocusReason);
        // Alternates Enter and Return so both keys are checked as opening the link.
        press(links[i], i % 2 ? Qt::Key_Enter : Qt::Key_Return);
    }
    ASSERT_EQ(desktop_.OpenedUrls.size(), links.size());
    for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(desktop_.OpenedUrls[i], links[i]->Url());
    EXPECT_TRUE(w.isVisible());
    w.suiURLLabel1->setFocus(Qt::TabFocusReason);
    // A different picture once focused shows the label draws its focus.
    EXPECT_NE(w.suiURLLabel1->grab().toImage(), unfocused);
}

}  // namespace
}  // namespace velkor

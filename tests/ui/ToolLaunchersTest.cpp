#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "drive/AtapiDevice.h"
#include "drive/OSInfo.h"
#include "lang/ProgramFolder.h"
#include "support/MainWindowFixture.h"
#include "ui/TSplash.h"
#include "ui/tools/TBitSetting.h"
#include "ui/tools/TChkUpdate.h"
#include "ui/tools/TRPC.h"
#include "ui/tools/TDiscInfo.h"
#include "ui/tools/TDiscLib.h"
#include "ui/tools/TDriveInfo.h"
#include "ui/tools/TThanks.h"
#include "ui/tools/TVLSetup.h"
#include "ui/update/UpdateProtocol.h"

#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <fstream>

namespace velkor::ui {
namespace {

constexpr uint8_t kGetEventStatus = 0x4A;  // the disc-check timer's tray question

int CountIn(const std::vector<SimCommand>& log, size_t from, size_t to, uint8_t opcode) {
    int n = 0;
    for (size_t i = from; i < to && i < log.size(); ++i) n += log[i].Cdb[0] == opcode;
    return n;
}

class ToolLaunchersTest : public test::MainWindowTest {
protected:
    struct Opened {
        const std::type_info* Type = nullptr;
        AtapiDevice* Device = nullptr;
        bool Modal = false;
        bool TimerActive = true;
        size_t LogAtOpen = 0;
        size_t LogAtClose = 0;
        QString Name;          // what a screen reader calls the window
        QString FocusedName;   // and the control that has the keyboard focus in it
    };

    // Clicks, waits for the modal window that opens, notes what it is, and closes it openMs
    // later (the click returns once it has closed).
    Opened Launch(const std::function<void()>& click, int openMs = 40) {
        Opened seen;
        QTimer poll;
        poll.setInterval(5);
        int polls = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal && !seen.Type && ++polls > 400) {
                // Nothing modal came up: close whatever opened, so the test fails instead of hanging.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != window_.get() && w->isVisible()) w->close();
            }
            if (!modal || seen.Type) return;
            seen.Type = &typeid(*modal);
            seen.Modal = modal->isModal();
            if (auto* tool = dynamic_cast<ToolWindow*>(modal)) seen.Device = tool->GetDevice();
            seen.TimerActive = window_->tmrCheckDisc->isActive();
            seen.LogAtOpen = drive_->Log().size();
            QTimer::singleShot(openMs, modal, [&seen, modal, this] {
                seen.LogAtClose = drive_->Log().size();
                if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(modal)) {
                    seen.Name = face->text(QAccessible::Name);
                    QAccessibleInterface* focused = face->focusChild();
                    if (focused && focused->state().focused) seen.FocusedName = focused->text(QAccessible::Name);
                }
                modal->close();
            });
        });
        poll.start();
        click();
        poll.stop();
        return seen;
    }

    void SetUp() override {
        first_ = AddDrive("dvdwriter", "dvd+r-blank");
        drive_ = AddDrive("dvdwriter", "dvd+rw");
        MakeWindow();
        // The second drive is the current one.
        window_->cboDrives->setCurrentIndex(1);
        window_->cboDrivesChange();
        ASSERT_TRUE(window_->tmrCheckDisc->isActive());
    }

    std::shared_ptr<SimDrive> first_;
    std::shared_ptr<SimDrive> drive_;
    // The update window starts its check by itself: it may only reach this machine.
    ScopedUpdateServer server_{QUrl(QStringLiteral("http://127.0.0.1:9/"))};
};

TEST_F(ToolLaunchersTest, EveryToolWindowOpensModallyOnTheCurrentDriveWithoutTheDiscCheck) {
    struct Case {
        const char* name;
        std::function<void(TfrmMain&)> click;
        const std::type_info& type;
        bool takesDrive;
        bool queriesAtOnce;  // the window's own start sends commands
        int openMs;
        bool focusable = true;  // the update check only shows its log
    };
    const Case cases[] = {
        {"Disc", [](TfrmMain& w) { w.cmdDiscInfo->trigger(); }, typeid(TDiscInfo), true, true, 40},
        {"Drive", [](TfrmMain& w) { w.cmdDriveInfo->trigger(); }, typeid(TDriveInfo), true, true, 700},
        {"Region Setting", [](TfrmMain& w) { w.cmdRPC->trigger(); }, typeid(TRPC), true, false, 40},
        {"Bit Setting", [](TfrmMain& w) { w.cmdBitSetting->trigger(); }, typeid(TBitSetting), true, false, 40},
        {"Supported Media", [](TfrmMain& w) { w.cmdDiscLib->trigger(); }, typeid(TDiscLib), true, false, 40},
        {"Thanks", [](TfrmMain& w) { w.cmdThanks->trigger(); }, typeid(TThanks), false, false, 40},
        {"Setup", [](TfrmMain& w) { w.cmdSetup->click(); }, typeid(TVLSetup), true, false, 40},
        {"Check new version", [](TfrmMain& w) { w.cmdChkUpdate->click(); }, typeid(TChkUpdate), false, false, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t firstBefore = first_->Log().size();
        const size_t before = drive_->Log().size();
        const Opened seen = Launch([&] { c.click(*window_); }, c.openMs);
        ASSERT_TRUE(seen.Type);
        EXPECT_EQ(*seen.Type, c.type);
        EXPECT_TRUE(seen.Modal);
        EXPECT_FALSE(seen.Name.isEmpty());
        EXPECT_EQ(seen.FocusedName.isEmpty(), !c.focusable);
        if (c.takesDrive) {
            EXPECT_EQ(seen.Device, window_->Device.get());
        }
        EXPECT_FALSE(seen.TimerActive);
        const auto log = drive_->Log();
        if (c.queriesAtOnce) {
            EXPECT_GT(seen.LogAtClose, before);  // the window's query reached the current drive
        }
        EXPECT_EQ(first_->Log().size(), firstBefore);
        EXPECT_EQ(CountIn(log, before, seen.LogAtClose, kGetEventStatus), 0);
        // After it closed: the disc is looked at once and the timer runs again.
        EXPECT_EQ(CountIn(log, seen.LogAtClose, log.size(), kGetEventStatus), 1);
        EXPECT_TRUE(window_->tmrCheckDisc->isActive());
        EXPECT_EQ(window_->findChildren<ToolWindow*>().size(), 0);  // deleted
    }
}

TEST_F(ToolLaunchersTest, NoWindowOnTheDriveOpensWhileADriveOperationRuns) {
    TfrmMain::DriveOperation operation(*window_);
    const size_t before = drive_->Log().size();
    for (QAction* item : {window_->cmdRPC, window_->cmdBitSetting, window_->cmdDiscInfo, window_->cmdDriveInfo,
                          window_->cmdDiscLib}) {
        SCOPED_TRACE(item->objectName().toStdString());
        EXPECT_FALSE(Launch([&] { item->trigger(); }).Type);
    }
    EXPECT_EQ(drive_->Log().size(), before);
}

TEST_F(ToolLaunchersTest, TheAboutWindowIsTheSplashShownAgain) {
    const Opened first = Launch([&] { window_->cmdAbout->trigger(); });
    ASSERT_TRUE(first.Type);
    EXPECT_EQ(*first.Type, typeid(TSplash));
    // Named for a screen reader, with a control that has the keyboard focus, as the tool windows.
    EXPECT_FALSE(first.Name.isEmpty());
    EXPECT_FALSE(first.FocusedName.isEmpty());
    QWidget* splash = window_->Splash;
    const Opened second = Launch([&] { window_->cmdAbout->trigger(); });
    ASSERT_TRUE(second.Type);
    EXPECT_EQ(window_->Splash, splash);
    EXPECT_EQ(window_->findChildren<TSplash*>().size(), 1);
}

// A language file picked in another folder is taken from the program's folder and applies at
// once; the summary switch is read again.
TEST_F(ToolLaunchersTest, AfterTheSetupWindowTheLanguageAndTheSummarySwitchAreReadAgain) {
    QTemporaryDir programFolder;
    ScopedProgramFolder folderScope(programFolder.path() + QLatin1Char('/'));
    std::ofstream(programFolder.filePath("Deutsch.ini").toStdString())
        << "[TfrmMain]\r\ntabBLER_Caption=Fehlerrate\r\nStr7=Diagramm wird gezeichnet\r\n";
    OSInfo::WriteStr("Velkor", "LanguageFile", "/home/someone/languages/Deutsch.ini");
    OSInfo::WriteInt("Velkor", "ShowSummaryReport", 0);
    window_->ShowSummaryRpt = true;

    Launch([&] { window_->cmdSetup->click(); });
    EXPECT_EQ(window_->pgFun->tabText(0), "Fehlerrate");
    EXPECT_EQ(window_->Msg(7), "Diagramm wird gezeichnet");
    EXPECT_FALSE(window_->ShowSummaryRpt);

    // An empty setting keeps the language.
    OSInfo::WriteStr("Velkor", "LanguageFile", "");
    OSInfo::WriteInt("Velkor", "ShowSummaryReport", 1);
    Launch([&] { window_->cmdSetup->click(); });
    EXPECT_EQ(window_->Msg(7), "Diagramm wird gezeichnet");
    EXPECT_TRUE(window_->ShowSummaryRpt);
}

// A language file holds the counter names of a CD; the DVD in the drive keeps its own.
TEST_F(ToolLaunchersTest, TheSetupWindowKeepsTheCounterNamesOfADvd) {
    QTemporaryDir programFolder;
    ScopedProgramFolder folderScope(programFolder.path() + QLatin1Char('/'));
    std::ofstream(programFolder.filePath("English.ini").toStdString())
        << "[TfrmMain]\r\nlblStatusC10_Caption=C1\r\nlblStatusC20_Caption=C2\r\n";
    OSInfo::WriteStr("Velkor", "LanguageFile", "English.ini");
    ASSERT_EQ(window_->lblStatusC10->text(), "PI");

    Launch([&] { window_->cmdSetup->click(); });
    EXPECT_EQ(window_->lblStatusC10->text(), "PI");
    EXPECT_EQ(window_->lblStatusC20->text(), "PIF");
}

}  // namespace
}  // namespace velkor::ui

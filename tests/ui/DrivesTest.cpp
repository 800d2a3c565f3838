// Picking a drive, the driver menu and replacing the drive object, and the window's busy rule.
#include "support/MainWindowFixture.h"

#include "drive/AtapiDevice.h"
#include "drive/OSInfo.h"
#include "platform/MessagePump.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>

namespace velkor::test {
namespace {

class DrivesTest : public MainWindowTest {
protected:
    // A drive on channel 1: the ASPI scan (channel 0 only) does not see it, SPTI does.
    std::shared_ptr<SimDrive> AddSptiOnlyDrive(const char* disc) {
        // Each added drive takes the next device path, and drives_ is raised so the next one gets
        // a distinct path and address.
        auto drive = machine_.AddDrive("/dev/sr" + std::to_string(drives_), ScsiAddress{drives_, 1, 0, 0},
                                       *DriveProfile("dvdwriter"), *DiscProfile(disc));
        ++drives_;
        return drive;
    }
};

// The only drive is visible to SPTI alone, so the window starts on SPTI. Switching to ASPI finds
// no drive: exactly one message box appears, and the device object, drive list, driver tick and
// driver panel stay as they were, with the disc timer still running.
TEST_F(DrivesTest, ASwitchThatFindsNothingKeepsTheWorkingDriveObject) {
    auto drive = AddSptiOnlyDrive("cd-rom");
    ui::TfrmMain& w = MakeWindow();
    ASSERT_TRUE(w.optSPTIDriver->isChecked());
    ASSERT_TRUE(w.optASPIDriver->isEnabled()) << "the ASPI layer is there, it only sees no drive";
    const AtapiDevice* before = w.Device.get();
    const QString line = w.cboDrives->itemText(0);

    w.optASPIDriver->trigger();
    EXPECT_EQ(desktop_.BoxTexts().size(), 1u);
    EXPECT_TRUE(desktop_.BoxTexts().at(0).startsWith(QStringLiteral("No Drive Detected!")));
    EXPECT_EQ(w.Device.get(), before);
    EXPECT_EQ(w.cboDrives->count(), 1);
    EXPECT_EQ(w.cboDrives->itemText(0), line);
    EXPECT_TRUE(w.optSPTIDriver->isChecked());
    EXPECT_FALSE(w.optASPIDriver->isChecked());
    EXPECT_EQ(w.SbarPanel2->text(), QStringLiteral("Driver : SPTI"));
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Switching driver"));
    EXPECT_TRUE(w.tmrCheckDisc->isActive());

    // A pick still reaches the drive.
    drive->ClearLog();
    // Emitted by hand, since changing the index from code does not emit activated.
    emit w.cboDrives->activated(0);
    EXPECT_GT(drive->Log().size(), 0u);
    EXPECT_EQ(w.SbarPanel1->text(), QStringLiteral("(2) Pressed disc [Unknown Manufacturer]"));

    // After the window is gone, the stored SPTI setting still reads 1, so the refused switch
    // recorded no ASPI choice.
    window_.reset();
    int spti = 0;
    EXPECT_TRUE(OSInfo::QueryInt("Velkor", "SPTI", &spti));
    EXPECT_EQ(spti, 1);
}

// Triggering the driver already in use changes nothing and leaves the status empty. Switching to
// ASPI builds a new device object, lists both drives again through ASPI (lines without the device
// path) and selects the first one.
TEST_F(DrivesTest, SwitchingListsTheDrivesAgainThroughTheOtherDriver) {
    AddDrive("dvdwriter", "cd-rom");
    AddDrive("cdrw", "cdr");
    OSInfo::WriteInt("Velkor", "SPTI", 1);
    ui::TfrmMain& w = MakeWindow();
    ASSERT_TRUE(w.optSPTIDriver->isChecked());
    ASSERT_TRUE(w.cboDrives->itemText(1).contains(QStringLiteral("sr1")));

    // The driver in use: nothing happens, and the click leaves the tick where it was.
    const AtapiDevice* before = w.Device.get();
    w.optSPTIDriver->trigger();
    EXPECT_EQ(w.Device.get(), before);
    EXPECT_TRUE(w.optSPTIDriver->isChecked());
    EXPECT_TRUE(w.SbarPanel0->text().isEmpty());

    w.optASPIDriver->trigger();
    EXPECT_NE(w.Device.get(), before);
    EXPECT_TRUE(w.Device->UseAspi);
    ASSERT_EQ(w.cboDrives->count(), 2);
    EXPECT_FALSE(w.cboDrives->itemText(0).contains(QStringLiteral("sr0")));
    EXPECT_EQ(w.cboDrives->currentIndex(), 0);
    EXPECT_EQ(w.Device->CurrentDrive, 0);
    EXPECT_TRUE(w.optASPIDriver->isChecked());
    EXPECT_FALSE(w.optSPTIDriver->isChecked());
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
    EXPECT_EQ(w.SbarPanel2->text(), QStringLiteral("Driver : ASPI"));
    EXPECT_TRUE(desktop_.Boxes.empty());
}

// Without the NT family, SPTI is disabled and ASPI is chosen. The SPTI handler is called directly
// because triggering a disabled action does nothing, and the device object must still stay the
// same.
TEST_F(DrivesTest, WithoutTheNtFamilyOnlyAspiIsOffered) {
    ScopedPlatformNT nine(false);
    ui::TfrmMain& w = MakeWindow();
    EXPECT_FALSE(w.optSPTIDriver->isEnabled());
    EXPECT_TRUE(w.optASPIDriver->isEnabled());
    EXPECT_TRUE(w.optASPIDriver->isChecked());
    const AtapiDevice* before = w.Device.get();
    w.optSPTIDriverClick();
    EXPECT_EQ(w.Device.get(), before);
    EXPECT_TRUE(w.optASPIDriver->isChecked());
}

// During a drive operation the message pump runs the user's clicks and the timer's ticks.
ui::TfrmMain* g_window = nullptr;
int g_pumps = 0;
std::vector<QString> g_statuses;
// Runs on every pump while the window is busy and tries each entry point that could start another
// command sequence: a timer tick, a size check, a driver switch and a pick of the second drive.
void PokeTheWindow() {
    if (!g_window || !g_window->DriveBusy()) return;
    ++g_pumps;
    g_statuses.push_back(g_window->SbarPanel0->text());
    // Marks the disc as not described, so the tick would describe it again unless the busy rule
    // stops it.
    g_window->DiscInfoLoaded = false;
    g_window->tmrCheckDiscTimer();
    g_window->cmdChkDiscSize0->click();
    g_window->optSPTIDriver->trigger();
    g_window->cboDrives->setCurrentIndex(1);
    emit g_window->cboDrives->activated(1);
}

// A disc refresh on the first drive pumps messages at each status text, and every poke made then
// must be refused: no new device object, no new pick, no command to the second drive, and no
// detection or driver-switch status.
TEST_F(DrivesTest, NoSecondCommandSequenceStartsWhileTheWindowIsBusy) {
    auto first = AddDrive("dvdwriter", "dvd+r-dl");
    auto second = AddDrive("cdrw", "cdr");
    ui::TfrmMain& w = MakeWindow();
    const AtapiDevice* device = w.Device.get();
    first->ClearLog();
    second->ClearLog();

    g_window = &w;
    const MessagePumpHook previous = InstallMessagePump(PokeTheWindow);
    w.cboDrivesChange();  // refresh the first drive's disc, with every status text pumping
    InstallMessagePump(previous);
    g_window = nullptr;

    EXPECT_GT(g_pumps, 0);
    EXPECT_EQ(w.Device.get(), device) << "no driver switch";
    EXPECT_EQ(w.cboDrives->currentIndex(), 0) << "the pick is refused";
    EXPECT_TRUE(second->Log().empty()) << "the second drive got no command";
    // The final status is checked together with those seen during the pumps.
    g_statuses.push_back(w.SbarPanel0->text());
    for (const QString& status : g_statuses) {
        EXPECT_FALSE(status.contains(QStringLiteral("Detecting disc"))) << "no size detection nor tick refresh";
        EXPECT_NE(status, QStringLiteral("Switching driver"));
    }
    EXPECT_TRUE(w.SbarPanel1->text().startsWith(QStringLiteral("(21) ")));
}

// The program's own pump (installed by the fixture as by the program): a click that arrives while
// Check Size waits for the drive runs there, and is refused, instead of starting a test
// afterwards as if nothing had happened.
TEST_F(DrivesTest, AStartClickedWhileTheSizeIsMeasuredRunsInThePumpAndIsRefused) {
    auto drive = AddDrive("dvdwriter", "dvd+r-dl");
    ui::TfrmMain& w = MakeWindow();
    w.pgFun->setCurrentIndex(0);
    // Page 0 is set to LBA mode with a range, so a start click would have a scan to begin.
    w.optLBAMode0->setChecked(true);
    w.txtLBAS0->setText(QStringLiteral("0"));
    w.txtLBAE0->setText(QStringLiteral("1000"));
    int clicks = 0;
    bool busyAtClick = false;
    // A queued call runs only when events are processed, which here happens inside the program's
    // pump while Check Size waits on the drive.
    QMetaObject::invokeMethod(
        &w,
        [&] {
            ++clicks;
            busyAtClick = w.DriveBusy();
            w.cmdStartTest->click();
        },
        Qt::QueuedConnection);
    w.cmdChkDiscSize0->click();
    EXPECT_EQ(clicks, 1) << "the click ran inside the size measurement";
    EXPECT_TRUE(busyAtClick);
    EXPECT_FALSE(w.BlerThd) << "no test started";
    EXPECT_TRUE(w.cmdStartTest->isEnabled());
    EXPECT_EQ(drive->CountOf(0xF3), 0) << "no scan command reached the drive";
}

}  // namespace
}  // namespace velkor::test

// The start road, the no-drive exit, the settings written at the end and the program's entry.
#include "support/MainWindowFixture.h"
#include "support/ScopedRegistry.h"

#include "drive/AtapiDevice.h"
#include "drive/OSInfo.h"
#include "platform/ScsiDevice.h"
#include "ui/ProgramEntry.h"
#include "ui/TSplash.h"
#include "ui/common/DriveText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QCoreApplication>
#include <QDir>
#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTimer>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace velkor::test {
namespace {

int Stored(const char* name) {
    int value = 0x5A5A5A5A;
    EXPECT_TRUE(OSInfo::QueryInt("Velkor", name, &value)) << name << " was not written";
    return value;
}

// Reports only whether the value exists; the value itself is dropped.
bool IsStored(const char* name) {
    int value = 0;
    return OSInfo::QueryInt("Velkor", name, &value);
}

// Reads the whole file in binary mode, so a before-and-after comparison sees every byte unchanged.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixed first text of the no-drive box. Later tests look at the lines added after it.
const QString kNoDrive = QStringLiteral(
    "No Drive Detected!\n\nPlease verify the power and IDE connections to drive and make sure IDE settings in "
    "BIOS are correct.\n");

class StartupTest : public MainWindowTest {};

TEST_F(StartupTest, FirstStartShowsTheDefaultsAndWritesThemAtClose) {
    ui::TfrmMain& w = MakeWindow();
    // The fixture starts from an empty registry, so everything checked here is a default.
    EXPECT_FALSE(w.Initializing);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.tmrCheckDisc->isActive());
    // The idle state: a test can be started, none can be stopped.
    EXPECT_TRUE(w.cmdStartTest->isEnabled());
    EXPECT_FALSE(w.cmdStopTest->isEnabled());
    EXPECT_EQ(w.AppTitle, QStringLiteral("Velkor2"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velkor v") + QString::fromStdString(OSInfo::GetFileVersion()));
    EXPECT_EQ(w.cboSpeed0->currentIndex(), 0);
    EXPECT_TRUE(w.chkRmvSP0->isChecked());
    EXPECT_TRUE(w.chkWrite1->isChecked());
    EXPECT_TRUE(w.chkTestWrite->isChecked());
    EXPECT_FALSE(w.chkRTChart1->isChecked());
    EXPECT_FALSE(w.chkWrite2->isChecked());
    EXPECT_TRUE(w.cmdAutoYC10->isChecked());
    EXPECT_FALSE(w.cmdSetYMaxC10->isEnabled());
    EXPECT_TRUE(w.ShowSummaryRpt);
    EXPECT_TRUE(desktop_.Boxes.empty());
    // Settings stay in memory while the window is open; the file first appears at the close.
    EXPECT_FALSE(std::filesystem::exists(registry_.File())) << "nothing is written before the end";

    window_.reset();
    // Every default the close is expected to write on a first run.
    const std::pair<const char*, int> expected[] = {
        {"LAST_DRIVE", 0},         {"SPTI", 0},           {"BLER_ERROR_VALUE", 1},     {"BLER_ERROR_COLOR", 0x8000},
        {"BLER1_COLOR", 0xFF0000}, {"BLER2_COLOR", 255},  {"ATIP_ERROR_VALUE", 1},     {"ATIP_ERROR_COLOR", 0x8000},
        {"ATIP1_COLOR", 0xFF0000}, {"ATIP2_COLOR", 255},  {"BLER1_LOGARITHMIC", 0},    {"ATIP2_LOGARITHMIC", 0},
        {"BLER1_MARK", 0},         {"ATIP2_MARK", 0},     {"BLER1_YAUTO", 1},          {"ATIP2_YAUTO", 1},
        {"ATIP_REALTIME", 0},      {"BLER_REMOVE_SINGULAR", 1}, {"ATIP_WRITE", 1},     {"PERF_WRITE", 0},
        {"PERF_TESTWRITE", 1},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Stored(name), value) << name;
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "PI_SUM", "?"), "8");
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "PO_SUM", "?"), "1");
    // The speeds are written when the user picks one, ShowSummaryReport by the setup window.
    for (const char* name : {"BLER_SPEED_CD", "BLER_SPEED_DVD", "ATIP_SPEED_CD", "ATIP_SPEED_DVD", "ShowSummaryReport"})
        EXPECT_FALSE(IsStored(name)) << name;
}

TEST_F(StartupTest, LastDriveSelectsAListedDriveOnly) {
    struct Case {
        int Stored;
        int Selected;
    };
    // A stored 1 selects the second of the two listed drives. 3 and -1 name no listed drive and
    // fall back to index 0. The close writes back the selection, not the value that was stored.
    for (const Case c : {Case{1, 1}, Case{3, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.Stored);
        // Each case gets its own registry and machine, so no case sees another's settings or
        // drives.
        ScopedRegistry registry;
        SimMachine machine;
        for (int i = 0; i < 2; ++i)
            machine.AddDrive("/dev/sr" + std::to_string(i), ScsiAddress{i, 0, 0, 0}, *DriveProfile("dvdwriter"),
                             *DiscProfile("cd-rom"));
        OSInfo::WriteInt("Velkor", "LAST_DRIVE", c.Stored);
        auto w = std::make_unique<ui::TfrmMain>();
        ASSERT_EQ(w->cboDrives->count(), 2);
        EXPECT_EQ(w->cboDrives->currentIndex(), c.Selected);
        EXPECT_EQ(w->Device->CurrentDrive, c.Selected);
        w.reset();
        EXPECT_EQ(Stored("LAST_DRIVE"), c.Selected);
    }
}

TEST_F(StartupTest, WithoutDrivesTheBoxIsShownAndNoSettingIsWritten) {
    OSInfo::WriteInt("Velkor", "LAST_DRIVE", 1);
    OSInfo::WriteInt("Velkor", "BLER1_COLOR", 5);
    // The file is captured before the window exists, to prove that the failed start leaves it
    // untouched byte for byte.
    const std::string before = FileBytes(registry_.File());

    ui::TfrmMain& w = MakeWindow(false);
    // With no drive, the start stops early: no window, no disc timer, no splash, and exactly one
    // error box.
    EXPECT_TRUE(w.Terminating());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.tmrCheckDisc->isActive());
    EXPECT_EQ(w.Splash, nullptr);
    ASSERT_EQ(desktop_.BoxTexts().size(), 1u);
    EXPECT_TRUE(desktop_.BoxTexts()[0].startsWith(kNoDrive));
    EXPECT_EQ(desktop_.Boxes[0].Request.Icon, ui::BoxIcon::Error);

    window_.reset();
    EXPECT_EQ(FileBytes(registry_.File()), before);
}

TEST_F(StartupTest, ARefusedDriveAddsThePermissionLineToTheNoDriveBox) {
    // Both refusal codes must lead to the same two added lines.
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(error);
        // Boxes collect across loop rounds, so each round starts from an empty list.
        desktop_.Boxes.clear();
        SimMachine machine;
        machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"), *DiscProfile("cd-rom"));
        machine.Bus().SetOpenError("/dev/sr0", error);
        auto w = std::make_unique<ui::TfrmMain>();
        EXPECT_TRUE(w->Terminating());
        ASSERT_EQ(desktop_.Boxes.size(), 1u);
        const QString text = desktop_.Boxes[0].Request.Text;
        EXPECT_TRUE(text.startsWith(kNoDrive)) << text.toStdString();
        // The line on the nodes looked for, then the one on the permission.
        const QStringList added = text.mid(kNoDrive.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(added.size(), 2) << text.toStdString();
        EXPECT_TRUE(added[0].contains(QLatin1String("/dev/sr*"))) << added[0].toStdString();
        for (const char* words : {"Permission denied", "/dev/srN", "cdrom", "CAP_SYS_RAWIO", "/dev/sgN"})
            EXPECT_TRUE(added[1].contains(QLatin1String(words))) << words << " in " << added[1].toStdString();
    }
}

// A machine without any drive node: the box keeps its text and adds one line on what Linux needs.
TEST_F(StartupTest, NoDriveAtAllNamesTheNodesLookedForAndTheGroup) {
    // "none" simulates a machine without drives. RunProgram still returns 0, having shown the box.
    ScopedEnv simulate("VELKOR_SIMULATE", "none");
    EXPECT_EQ(ui::RunProgram(TestApplication()), 0);
    ASSERT_EQ(desktop_.BoxTexts().size(), 1u);
    const QString text = desktop_.BoxTexts()[0];
    ASSERT_TRUE(text.startsWith(kNoDrive)) << text.toStdString();
    const QString added = text.mid(kNoDrive.size());
    EXPECT_TRUE(added.startsWith(QLatin1Char('\n'))) << "after a blank line";
    // After trimming, there is no line break left, so the added text is a single line.
    EXPECT_EQ(added.trimmed().count(QLatin1Char('\n')), 0) << "one line: " << added.toStdString();
    for (const char* words : {"/dev/sr*", "/dev/sg*", "modprobe sg", "cdrom"})
        EXPECT_TRUE(added.contains(QLatin1String(words))) << words << " in " << added.toStdString();
}

TEST_F(StartupTest, AspiSeeingNothingRetriesWithSptiAndTicksIt) {
    // The ASPI scan reaches channel 0 only: this drive is seen through SPTI alone.
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 1, 0, 0}, *DriveProfile("dvdwriter"), *DiscProfile("cd-rom"));
    ++drives_;
    ui::TfrmMain& w = MakeWindow();
    ASSERT_EQ(w.cboDrives->count(), 1);
    EXPECT_TRUE(w.cboDrives->itemText(0).startsWith(QStringLiteral(" 0-1-0-0 sr0"))) << w.cboDrives->itemText(0).toStdString();
    EXPECT_TRUE(w.optSPTIDriver->isChecked());
    EXPECT_FALSE(w.optASPIDriver->isChecked());
    EXPECT_EQ(w.SbarPanel2->text(), QStringLiteral("Driver : SPTI"));
    window_.reset();
    // The retry through SPTI is written back at the close.
    EXPECT_EQ(Stored("SPTI"), 1);
}

TEST_F(StartupTest, DriveLinesShowTheAddressDeviceNameProductAndRevision) {
    AddDrive("dvdwriter", "cd-rom");
    AddDrive("cdrw", "cdr");
    // Through SPTI the line names the device; through ASPI there is none.
    for (const int spti : {1, 0}) {
        SCOPED_TRACE(spti);
        OSInfo::WriteInt("Velkor", "SPTI", spti);
        auto w = std::make_unique<ui::TfrmMain>();
        ASSERT_EQ(w->cboDrives->count(), 2);
        for (int i = 0; i < 2; ++i) {
            const DriveEntry& entry = *w->Device->GetDrive(i);
            // Both fields are right-justified, to 24 and 4 columns, so the lines of different
            // drives line up in the list.
            const QString product = QString::fromLatin1(entry.VendorProduct).rightJustified(24);
            const QString revision = QString::fromLatin1(entry.Revision).rightJustified(4);
            const QString device = spti ? QStringLiteral("sr%1").arg(i) : QString();
            EXPECT_EQ(w->cboDrives->itemText(i),
                      QStringLiteral(" %1-0-0-0 ").arg(i) + device + product + QLatin1Char(' ') + revision);
        }
        EXPECT_EQ(w->SbarPanel2->text(), spti ? QStringLiteral("Driver : SPTI") : QStringLiteral("Driver : ASPI"));
    }
}

TEST_F(StartupTest, ADrivesOwnBytesReadInTheDriveListAsEverywhereElse) {
    // 0x80 and 0x92 are the maker's euro sign and apostrophe, not bytes to be lost as invalid UTF-8.
    DriveModel drive = *DriveProfile("dvdwriter");
    drive.Product = "SIM \x80\x92 DVD";
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, drive, *DiscProfile("cdr"));
    ++drives_;
    ui::TfrmMain& w = MakeWindow();
    const QString shown = ui::DriveText("SIM \x80\x92 DVD");
    // DriveText maps these bytes to the euro sign and the right single quotation mark, and the
    // drive list must show that same text.
    EXPECT_EQ(shown, QString::fromUtf8("SIM \u20ac\u2019 DVD"));
    EXPECT_TRUE(w.cboDrives->itemText(0).contains(shown)) << w.cboDrives->itemText(0).toStdString();
}

TEST_F(StartupTest, TheSplashShowsTheVersionAndClosesOnItsTimer) {
    ui::TfrmMain& w = MakeWindow();
    ASSERT_NE(w.Splash, nullptr);
    auto* version = w.Splash->findChild<QLabel*>(QStringLiteral("lblVer"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QString::fromStdString(OSInfo::GetFileVersion()));
    auto* splash = dynamic_cast<ui::TSplash*>(w.Splash);
    ASSERT_NE(splash, nullptr);
    // The splash timer runs once the window is shown, with an interval of 2000 ms.
    EXPECT_TRUE(splash->Timer1->isActive()) << "enabled when the window is shown";
    EXPECT_EQ(splash->Timer1->interval(), 2000);
    EXPECT_TRUE(splash->grab().toImage().save(QDir::temp().filePath(QStringLiteral("velkor-splash.png"))));
    // The timer's handler is called directly rather than waited for, and it must hide the splash.
    splash->Timer1Timer();
    EXPECT_FALSE(splash->isVisible());
}

TEST_F(StartupTest, TwoSimulatedDrivesShowTheirLinesAndTheDiscOfTheFirst) {
    AddDrive("dvdwriter", "dvd+r-dl");
    AddDrive("cdrw", "cdr-blank");
    ui::TfrmMain& w = MakeWindow();
    SizeClientPanel(792, 525);
    ASSERT_EQ(w.cboDrives->count(), 2);
    EXPECT_TRUE(w.cboDrives->itemText(0).startsWith(QStringLiteral(" 0-0-0-0 ")));
    EXPECT_TRUE(w.cboDrives->itemText(1).startsWith(QStringLiteral(" 1-0-0-0 ")));
    // The status bar describes the disc in the first drive, the one selected at start.
    EXPECT_TRUE(w.SbarPanel1->text().startsWith(QStringLiteral("(21) MKM001 ["))) << w.SbarPanel1->text().toStdString();
    // The window as a user sees it, kept in the test's temporary folder for a look.
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir::temp().filePath(QStringLiteral("velkor-main-window.png"))));
    // The popup must be open for its view's window to exist and be grabbed, and it is closed again
    // right after.
    w.cboDrives->showPopup();
    const QImage lines = w.cboDrives->view()->window()->grab().toImage();
    w.cboDrives->hidePopup();
    EXPECT_TRUE(lines.save(QDir::temp().filePath(QStringLiteral("velkor-drive-list.png"))));
}

// A bus that counts every use: the machine's drives must not be looked at.
class WatchedBus final : public DriveBus {
public:
    // Counts every call to the four bus methods; the test below expects no calls at all.
    int Uses = 0;
    std::vector<std::string> ListCdRoots() override {
        ++Uses;
        return {};
    }
    std::unique_ptr<ScsiDevice> Open(const std::string&, int*) override {
        ++Uses;
        return nullptr;
    }
    std::optional<ScsiAddress> QueryAddress(const std::string&) override {
        ++Uses;
        return std::nullopt;
    }
    std::array<uint8_t, 40> QueryStorageDescriptor(const std::string&) override {
        ++Uses;
        return {};
    }
    bool IsMachine() const override { return true; }
};

TEST(ProgramEntry, AnUnusableSimulationStopsBeforeAnyDriveIsLookedFor) {
    TestApplication();
    ScopedRegistry registry;
    // An unknown profile, an empty value and a list with an unknown entry must each make
    // RunProgram return 2 before the bus is used.
    for (const char* value : {"floppy", "", "dvdwriter:dvd+r-dl,zip"}) {
        SCOPED_TRACE(value);
        auto bus = std::make_shared<WatchedBus>();
        // A fresh counting bus is installed for each value and removed afterwards.
        InstallDriveBus(bus);
        ScopedEnv simulate("VELKOR_SIMULATE", value);
        EXPECT_EQ(ui::RunProgram(TestApplication()), 2);
        EXPECT_EQ(bus->Uses, 0);
        InstallDriveBus(nullptr);
    }
    // Because every run stopped early, no settings file was ever created.
    EXPECT_FALSE(std::filesystem::exists(registry.File()));
}

TEST(ProgramEntry, TheProgramExitsWithAnErrorOnAnUnknownProfile) {
    TestApplication();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELKOR_SIMULATE"), QStringLiteral("dvdwriter:floppy"));
    // The offscreen platform lets the program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // Runs the velkor program found next to the test executable, with no arguments.
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/velkor"), {});
    // The 30-second limit makes a program that never exits fail the test instead of hanging it.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QByteArray error = program.readAllStandardError();
    EXPECT_TRUE(error.contains("VELKOR_SIMULATE") && error.contains("unknown disc \"floppy\"")) << error.toStdString();
}

}  // namespace
}  // namespace velkor::test

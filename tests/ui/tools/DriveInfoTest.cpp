// The drive information window on simulated drives.
#include "GridWindowTest.h"
#include "ui/tools/TDriveInfo.h"

#include "sim/models/IdentifyMemory.h"

#include <QTimer>

#include <cerrno>

namespace velkor {
namespace {

using DriveInfoTest = GridWindowTest<ui::TDriveInfo>;

// Runs a whole query on the DVD writer profile and compares every row in order, so a missing,
// extra or reordered row fails as well as a wrong value.
TEST_F(DriveInfoTest, TheDvdWriterProfile) {
    Use("dvdwriter", "dvd-rom");
    QString statusDuringBurst;
    // Returning nullopt leaves each 0x3C answer as the drive gave it; the hook only samples the
    // status text while those reads run, which is checked below.
    Intercept(0x3C, [&](const ScsiRequest&, SimAnswer) -> std::optional<SimAnswer> {
        statusDuringBurst = window_->StatusText();
        return std::nullopt;
    });
    const GridRows expected = {
        {"Bus Type", "ATAPI"},
        {"VID", "VELKOR  "},
        {"PID", "SIM DVD-RW DL   "},
        {"F/W Revision", "4.08"},
        {"Date Code", "05/02/14"},
        {"Serial Number", "DW40502141"},
        {"FlashROM Manufacturer ID", "BF"},
        {"FlashROM Device ID", "D7"},
        {"FlashROM Type", "SST(SST39LV/VF040)(+3.3V)"},
        {"Region", "Unset"},
        {"Vendor Resets Available", "4"},
        {"User Resets Available", "5"},
        {"RPC Scheme", "RPC II"},
        {"Interleaved DMA", "Not Supported"},
        {"Command queuing", "Not Supported"},
        {"Overlap operation", "Not Supported"},
        {"IORDY", "Supported"},
        {"IORDY may be disabled", "Supported"},
        {"LBA", "Supported"},
        {"DMA", "Supported"},
        {"Multiword DMA mode", "2"},
        {"PIO mode", "4"},
        {"Ultra DMA Mode", "5"},
        {"Minimum Multiword DMA transfer cycle time per word", "120 ns"},
        {QString::fromUtf8("Manufacturer\u2019s recommended Multiword DMA transfer cycle time"), "120 ns"},
        {"Minimum PIO transfer cycle time without flow control", "240 ns"},
        {"Minimum PIO transfer cycle time with IORDY flow control", "120 ns"},
        {"Major version number", "ATA-3"},
        {"SMART feature set", "Not Supported"},
        {"Security Mode feature set", "Not Supported"},
        {"Removable Media feature set", "Supported"},
        {"Power Management feature set", "Not Supported"},
        // 100 reads of 65 280 bytes, each 2 ms + 65 280 / 40e6 s on the virtual clock.
        {"Burst Rate", "17.14 MB/S"},
    };
    // The burst row traces as 6 528 000 bytes over 100 × 3.632 ms = 0.3632 s, about 17 973 568
    // bytes/s, and divided by 1 048 576 that gives 17.14.
    EXPECT_EQ(Query(), expected);
    EXPECT_EQ(statusDuringBurst, "Retrieving drive information ... please wait");
    // Once the query is done the status line is empty again, and a drive that answers everything
    // raises no message box.
    EXPECT_EQ(window_->StatusText(), "");
    EXPECT_TRUE(desktop_.Boxes.empty());
}

// In the cases, 0x0004 in word 53 hides the PIO mode and cycle-time rows but keeps Ultra DMA,
// 0x0002 does the reverse, and MajorVersion 0x00F0 (bits 4 to 7) is named as version 4.
TEST_F(DriveInfoTest, IdentifyWords) {
    struct Case {
        const char* what;
        void (*set)(AtaIdentity&);
        GridRows present;
        std::vector<QString> absent;
    } cases[] = {
        {"LBA without DMA", [](AtaIdentity& a) { a.Capabilities = 0x0200; },
         {{"LBA", "Supported"}, {"DMA", "Not Supported"}, {"IORDY", "Not Supported"}}, {}},
        {"versions 4 to 7", [](AtaIdentity& a) { a.MajorVersion = 0x00F0; }, {{"Major version number", "ATA/ATAPI-4"}}, {}},
        {"no version", [](AtaIdentity& a) { a.MajorVersion = 0; }, {{"Major version number", "Not Supported"}}, {}},
        {"word 53 without bit 1", [](AtaIdentity& a) { a.ValidFields = 0x0004; }, {{"Ultra DMA Mode", "5"}},
         {"PIO mode", "Minimum Multiword DMA transfer cycle time per word",
          "Minimum PIO transfer cycle time with IORDY flow control"}},
        {"word 53 without bit 2", [](AtaIdentity& a) { a.ValidFields = 0x0002; }, {{"PIO mode", "4"}},
         {"Ultra DMA Mode"}},
        {"no DMA modes", [](AtaIdentity& a) { a.MultiwordDma = 0; a.PioModes = 0; a.UltraDma = 0; },
         {{"Multiword DMA mode", "Not Supported"}, {"PIO mode", "Not Supported"}, {"Ultra DMA Mode", "Not Supported"}},
         {}},
        {"all feature sets", [](AtaIdentity& a) { a.CommandSets = 0x000F; },
         {{"SMART feature set", "Supported"}, {"Power Management feature set", "Supported"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the profile, so the edits of one case never reach
        // the next.
        DriveModel m = *DriveProfile("dvdwriter");
        c.set(m.Ata);
        PlaceIdentifyBlock(m, 2, 0x4A30);
        Use(m, *DiscProfile("none"));
        const GridRows rows = Query();
        // Value gives nullopt for a label not in the grid, so absent rows must be left out
        // altogether, not shown as Not Supported.
        for (const auto& [label, value] : c.present) EXPECT_EQ(Value(rows, label), value) << label.toStdString();
        for (const QString& label : c.absent) EXPECT_FALSE(Value(rows, label)) << label.toStdString();
    }
}

TEST_F(DriveInfoTest, RegionState) {
    // Regions 1 and 2 allowed.
    Use("dvdwriter", "none");
    // 0xFC leaves only the two lowest bits clear and the row reads 1,2; the second and third
    // fields appear as the vendor and user resets.
    drive_->Model().Control.Region.State = RpcState{1, 3, 2, 0xFC, 1};
    GridRows rows = Query();
    EXPECT_EQ(Value(rows, "Region"), "1,2");
    EXPECT_EQ(Value(rows, "Vendor Resets Available"), "3");
    EXPECT_EQ(Value(rows, "User Resets Available"), "2");

    // A drive without the RPC state: "Region free" on a DVD drive, nothing on a CD-only drive.
    for (const auto& [drive, region] : {std::pair<const char*, std::optional<QString>>{"dvdrom", "Region free"},
                                        {"cdrw", std::nullopt}, {"cdrom", std::nullopt}}) {
        Use(drive, "none");
        // Clearing RegionPlayback takes the RPC state away; RPC Scheme is then absent for every
        // drive kind here.
        drive_->Model().Control.RegionPlayback = false;
        rows = Query();
        EXPECT_EQ(Value(rows, "Region"), region) << drive;
        EXPECT_FALSE(Value(rows, "RPC Scheme")) << drive;
    }
}

TEST_F(DriveInfoTest, BusRows) {
    Use("combo", "none");
    EXPECT_EQ(Value(Query(), "Bus Type"), "USB");
    Use("dvdrom", "none");  // on SATA, which the bus names do not include
    EXPECT_FALSE(Value(Query(), "Bus Type"));
    // With ASPI in use the bus row is left out, while identity rows such as VID are still read.
    Use("dvdwriter", "none", InterfaceMode::AspiWhenAvailable);
    ASSERT_TRUE(device_->UseAspi);
    const GridRows rows = Query();
    EXPECT_FALSE(Value(rows, "Bus Type"));
    EXPECT_EQ(Value(rows, "VID"), "VELKOR  ");
}

TEST_F(DriveInfoTest, BurstRate) {
    // One failing read among the 100: no rate, every row before it kept.
    Use("dvdwriter", "none");
    // Only one 0x3C command fails; the whole rate row is dropped rather than worked out from the
    // other reads.
    drive_->AddFault(SimFault::SenseAt(0x3C, 57, 0x04, 0x44, 0x00));
    GridRows rows = Query();
    EXPECT_FALSE(Value(rows, "Burst Rate"));
    // Burst Rate is the last row, so after a failed burst the grid ends at the row before it.
    EXPECT_EQ(rows.back().first, "Power Management feature set");

    // Reads that take no measurable time: no rate, no crash.
    Use("dvdwriter", "none");
    // Zero seconds for every read makes the total time zero, which the window must catch before
    // dividing.
    Intercept(0x3C, [](const ScsiRequest&, SimAnswer a) -> std::optional<SimAnswer> {
        a.Seconds = 0;
        return a;
    });
    rows = Query();
    EXPECT_FALSE(Value(rows, "Burst Rate"));
    EXPECT_EQ(window_->StatusText(), "");
}

TEST_F(DriveInfoTest, AnswersAreReadOnlyAsFarAsTheDriveSentThem) {
    Use("dvdwriter", "none");
    // A serial-number feature that claims 255 bytes but ends with the answer.
    Intercept(0x46, [](const ScsiRequest& r, SimAnswer a) -> std::optional<SimAnswer> {
        // The buffer is changed only when byte 11 was transferred; the serial row below must still
        // show only what the transferred bytes hold.
        if (a.Transferred > 11) r.Data[11] = 0xFF;
        return std::nullopt;
    });
    // A date code full of control characters and a NUL.
    drive_->Model().VendorSpecific = std::string("\x01" "05/02\x02\x03" "14\0\0XX", 14);
    const GridRows rows = Query();
    EXPECT_EQ(Value(rows, "Serial Number"), "DW40502141");
    // The two control characters in the middle show as spaces, and nothing after the first NUL is
    // shown.
    EXPECT_EQ(Value(rows, "Date Code"), "05/02  14");
}

TEST_F(DriveInfoTest, VendorCommandsRefusedForLackOfPermissionAreReported) {
    Use("dvdwriter", "none");
    // Both refusals are platform errors rather than sense data; the region read still works, and
    // the two failures together give one message box.
    drive_->AddFault(SimFault::PlatformErrorAt(0xDF, 1, EPERM));
    drive_->AddFault(SimFault::PlatformErrorAt(0x3C, 1, EACCES));
    const GridRows rows = Query();
    EXPECT_FALSE(Value(rows, "FlashROM Type"));
    EXPECT_FALSE(Value(rows, "Burst Rate"));
    EXPECT_EQ(Value(rows, "Region"), "Unset");
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_TRUE(desktop_.Boxes[0].Request.Text.contains("CAP_SYS_RAWIO"));
}

TEST_F(DriveInfoTest, TheTimerRunsTheQueryOnce) {
    Use("cdrom", "none");
    ui::TDriveInfo w;
    w.SetDevice(device_.get());
    EXPECT_EQ(w.Timer1->interval(), 500);
    EXPECT_FALSE(w.Timer1->isActive());
    w.Timer1->start();
    // Timer1Timer is called directly instead of waiting the 500 ms; it must stop the timer itself
    // and fill the grid.
    w.Timer1Timer();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_GT(w.GetRows(), 0);
}

}  // namespace
}  // namespace velkor

// The disc information window on simulated drives and discs.
#include "GridWindowTest.h"
#include "support/QtPrinters.h"
#include "ui/tools/TDiscInfo.h"

namespace velkor {
namespace {

using DiscInfoTest = GridWindowTest<ui::TDiscInfo>;

// Descriptor rows are this label with two trailing spaces and then a number counted from 1.
const QString kDescriptor = "Write Speed Performance Descriptor  ";

TEST_F(DiscInfoTest, RowsOfEachKindOfDisc) {
    struct Case {
        const char* drive;
        const char* disc;
        // Each present pair must match exactly, including the disc type padded to a fixed width;
        // each absent label must have no row at all.
        std::vector<std::pair<QString, QString>> present;
        std::vector<QString> absent;
    } cases[] = {
        {"dvdwriter", "dvd-rom",
         {{"Book Type", "DVD-ROM"}, {"Protection System", "CSS/CPPM"}, {"Region", "1"}, {"Capacity", "7.91 GB"},
          {"Layer 0 Capacity", "3.98 GB"}, {"Number of Layers", "2"}, {"Track Path", "PTP"},
          {"Linear Density", "0.293 um/bit"}, {"Track Density", "0.74 um/track"}, {"Maximum Read Speed", "16.0x"}},
         {"Maximum Write Speed", "Current Write Speed", kDescriptor + "1", "Format Capacity"}},
        {"dvdwriter", "dvd+r-dl",
         {{"Disc Type", "DVD+R DL             "}, {"Media ID", "MKM001"}, {"Layer 0 Capacity", "3.98 GB"},
          {"Track Path", "OTP"}, {"Free Blocks", "4173824"}, {"Maximum Write Speed", "8.0x"},
          {"Current Write Speed", "8.0x CAV"}, {kDescriptor + "1", "8.0x CAV"}, {kDescriptor + "4", "2.4x CLV"}},
         {kDescriptor + "5"}},
        {"dvdwriter", "dvd+rw",
         {{"Format Capacity", "4.38 GB"}, {"Formatted", "Yes"}, {"Linear Density", "0.267 um/bit"}},
         {"Layer 0 Capacity", "Track Path"}},
        {"cdrom", "cd-rom", {{"Disc Type", "CD-ROM               "}, {"Maximum Read Speed", "52x"}},
         {"Maximum Write Speed", "Current Write Speed", kDescriptor + "1", "Book Type", "Formatted"}},
        {"cdrw", "cdr-lead",
         {{"Manufacturer", "Lead Data Inc."}, {"Material", "Cyanine"}, {"Media ID", "97:26:54"},
          {"Length", "79:59:74"}, {"Capacity", "702.80 MB"}, {"Free Blocks", "359849"}, {"Total Tracks", "1"},
          {"Maximum Write Speed", "48x"}, {"Current Write Speed", "48x CAV"}, {kDescriptor + "5", "16x CLV"}},
         {"Formatted", "MRW Formatted"}},
        {"cdrw", "cdrw", {{"Formatted", "No"}, {"MRW Formatted", "No"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drive) + ":" + c.disc);
        Use(c.drive, c.disc);
        const auto rows = Query();
        // Value returns nothing when a label has no row, which is what the absent checks test.
        for (const auto& [label, value] : c.present) EXPECT_EQ(Value(rows, label), value) << label.toStdString();
        for (const QString& label : c.absent) EXPECT_FALSE(Value(rows, label)) << label.toStdString();
    }
}

// A drive that answers the ATIP request with its table of contents (QEMU's ATAPI drive) shows
// a pressed CD as a drive does that answers no ATIP: nothing of the table of contents reads as
// the disc's type, maker, dye, lead-in or lead-out.
TEST_F(DiscInfoTest, ATableOfContentsForTheAtipGivesNoAtipRows) {
    DriveModel drive = DriveNamed("dvdrom");
    // This drive answers the ATIP request with its table of contents; its rows must match those of
    // the same drive without the flag, queried next.
    drive.TocFormatInByte9 = true;
    Use(drive, DiscNamed("cd-rom"));
    const auto rows = Query();
    EXPECT_EQ(Value(rows, "Disc Type"), "CD-ROM               ");
    // rows was taken before this Use, so the comparison is between the two drives.
    Use("dvdrom", "cd-rom");
    EXPECT_EQ(rows, Query());
}

TEST_F(DiscInfoTest, AnEmptyTrayGivesOneRowAndCopiesIt) {
    Use("dvdwriter", "none");
    EXPECT_EQ(Query().size(), 1u);
    window_->cmdCopyClick();
    // In the copied text the label is padded to 36 characters (9 + 27), followed by a tab, the
    // value and CRLF.
    EXPECT_EQ(desktop_.Clipboard, "Disc Type" + QString(27, u' ') + "\tNO MEDIA             \r\n");
}

TEST_F(DiscInfoTest, RegionMasks) {
    // A set bit removes a region: 0xFE leaves only region 1, 0xFF leaves none, and 0x7C (bits 2 to
    // 6) removes 3 to 7, leaving 1,2,8.
    for (const auto& [mask, regions] : {std::pair<uint8_t, QString>{0x00, "1,2,3,4,5,6,7,8"}, {0xFE, "1"},
                                        {0xFF, ""}, {0x7C, "1,2,8"}}) {
        Use("dvdwriter", "dvd-rom");
        drive_->Disc().RegionMask = mask;
        EXPECT_EQ(Value(Query(), "Region"), regions) << int(mask);
    }
}

TEST_F(DiscInfoTest, AFasterDescriptorThanTheMaximumIsSkippedAndNotCounted) {
    DriveModel m = *DriveProfile("dvdwriter");
    // Speeds are in units of 1385 per 1x, and the second field picks CAV (1) or CLV (0); the 12x
    // entry is faster than the 8x maximum.
    m.Capabilities.DvdWriteSpeeds = {{8 * 1385, 1}, {12 * 1385, 0}, {4 * 1385, 0}};
    Use(m, *DiscProfile("dvd+r-blank"));
    const auto rows = Query();
    EXPECT_EQ(Value(rows, kDescriptor + "1"), "8.0x CAV");
    EXPECT_EQ(Value(rows, kDescriptor + "2"), "4.0x CLV");
    // The skipped 12x entry takes no number, so 4x becomes descriptor 2 and there is no descriptor
    // 3.
    EXPECT_FALSE(Value(rows, kDescriptor + "3"));
}

TEST_F(DiscInfoTest, DescriptorsEndWithTheBytesTheDriveSentWhateverCountItAnnounces) {
    Use("cdrw", "cdr-lead");
    // CD speeds use 176 per 1x, so these show as 24x and 16x.
    drive_->Model().Capabilities.CdWriteSpeeds = {{24 * 176, 0}, {16 * 176, 0}};
    Intercept(0x5A, [](const ScsiRequest& r, SimAnswer a) -> std::optional<SimAnswer> {
        // The guard writes bytes 38 and 39 only when they lie inside what was transferred; the
        // count then claims 65535 while two descriptors were sent.
        if (a.Transferred >= 40) r.Data[38] = r.Data[39] = 0xFF;  // 65 535 descriptors announced
        return std::nullopt;
    });
    const auto rows = Query();
    EXPECT_EQ(Value(rows, kDescriptor + "1"), "24x CLV");
    EXPECT_EQ(Value(rows, kDescriptor + "2"), "16x CLV");
    EXPECT_FALSE(Value(rows, kDescriptor + "3"));
}

TEST_F(DiscInfoTest, AFailingCommandLeavesOutOnlyItsRows) {
    // The layer-0 size (format 0 read with 256 bytes) fails: its row shows 0, not a wrapped size.
    Use("dvdwriter", "dvd+r-dl");
    Intercept(0xAD, [](const ScsiRequest& r, SimAnswer) -> std::optional<SimAnswer> {
        // Bytes 8 and 9 form the length 0x0100, so only the 256-byte format 0 read is refused.
        if (r.Cdb[7] == 0x00 && r.Cdb[8] == 0x01 && r.Cdb[9] == 0x00) return Refused();
        return std::nullopt;
    });
    auto rows = Query();
    EXPECT_EQ(Value(rows, "Layer 0 Capacity"), "0.00 GB");
    EXPECT_EQ(Value(rows, "Track Path"), "OTP");

    // No copyright information: no protection and region rows.
    Use("dvdwriter", "dvd-rom");
    Intercept(0xAD, [](const ScsiRequest& r, SimAnswer) -> std::optional<SimAnswer> {
        if (r.Cdb[7] == 0x01) return Refused();
        return std::nullopt;
    });
    rows = Query();
    EXPECT_FALSE(Value(rows, "Protection System"));
    EXPECT_FALSE(Value(rows, "Region"));
    EXPECT_EQ(Value(rows, "Track Path"), "PTP");

    // No capabilities page: a CD loses its read speed and write rows.
    Use("cdrw", "cdr-lead");
    Intercept(0x5A, [](const ScsiRequest& r, SimAnswer) -> std::optional<SimAnswer> {
        if (r.Cdb[1] & 0x08) return Refused();  // only the window's DBD read
        return std::nullopt;
    });
    rows = Query();
    // The read speed and write rows go, while Total Tracks, which comes from another command,
    // stays.
    EXPECT_FALSE(Value(rows, "Maximum Read Speed"));
    EXPECT_FALSE(Value(rows, "Current Write Speed"));
    EXPECT_EQ(Value(rows, "Total Tracks"), "1");
}

TEST_F(DiscInfoTest, WithoutADriveTheQueryDoesNothing) {
    ui::TDiscInfo w;
    w.cmdQueryClick();
    // Without a drive nothing is counted, yet the grid keeps its single row.
    EXPECT_EQ(w.GetRows(), 0);
    EXPECT_EQ(w.Grid()->rowCount(), 1);
}

}  // namespace
}  // namespace velkor

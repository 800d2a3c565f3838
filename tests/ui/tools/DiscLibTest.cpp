// The supported-media window on simulated drives.
#include "GridWindowTest.h"
#include "ui/tools/TDiscLib.h"

#include <QTableWidget>

#include <cerrno>

namespace velkor {
namespace {

using DiscLibTest = GridWindowTest<ui::TDiscLib>;

// Each record is zero-filled to 16 bytes before the records are joined, so {} stands for an
// all-zero record; a record longer than 16 bytes would be cut.
std::vector<uint8_t> Records(std::initializer_list<std::vector<uint8_t>> records) {
    std::vector<uint8_t> list;
    for (auto r : records) {
        r.resize(16, 0);
        list.insert(list.end(), r.begin(), r.end());
    }
    return list;
}

// Column 2 of the grid holds the maker text of a row.
QString MakerOf(const ui::TDiscLib& w, int row) { return w.Grid()->item(row, 2)->text(); }

TEST_F(DiscLibTest, TheListOfACombo) {
    Use("combo", "none");
    // Byte 1 of a record is shown as a two-digit speed (0x10 gives 16 x), and the time bytes are
    // printed as their hex digits, 0x97 0x26 0x50 giving 97:26:50.
    const GridRows expected = {
        {"Supported Media List  1", "97:26:50/79:59:74 CD-R (16 x)"},
        {"Supported Media List  2", "97:15:10 CD-RW (04 x)"},
        {"Supported Media List  3", "97:34:24/79:59:71 HS-RW (10 x)"},
        {"Supported Media List  4", "97:23:10 US-RW (24 x)"},
        {"Supported Media List  5", "97:27:00/74:30:00 LS-CDR (08 x)"},
    };
    EXPECT_EQ(Query(), expected);
    EXPECT_EQ(MakerOf(*window_, 0), "Lead Data Inc.");
    EXPECT_EQ(MakerOf(*window_, 1), "RiTEK Corporation");
    window_->cmdCopyClick();
    // The copy pads each 23-character label to 36 characters, then adds a tab, the value and CRLF.
    EXPECT_EQ(desktop_.Clipboard, "Supported Media List  1" + QString(13, u' ') + "\t97:26:50/79:59:74 CD-R (16 x)\r\n"
                                      "Supported Media List  2" + QString(13, u' ') + "\t97:15:10 CD-RW (04 x)\r\n"
                                      "Supported Media List  3" + QString(13, u' ') + "\t97:34:24/79:59:71 HS-RW (10 x)\r\n"
                                      "Supported Media List  4" + QString(13, u' ') + "\t97:23:10 US-RW (24 x)\r\n"
                                      "Supported Media List  5" + QString(13, u' ') + "\t97:27:00/74:30:00 LS-CDR (08 x)\r\n");
}

TEST_F(DiscLibTest, RecordsSkippedEndedAndNumbered) {
    DriveModel m = *DriveProfile("cdrw");
    m.VendorCommands.MediaList = Records({
        {0x01, 0x10, 0x97, 0x26, 0x50, 0x79, 0x59, 0x74},  // 1
        {},                                                // 2: all zero, skipped, the list goes on
        {0x0A, 0x08, 'M', 'C', 'C', 0, 0, 0x01, 0x1F, 0, '0', '0', '4'},  // 3: NUL and controls
        {0x07, 0x08, 0x97, 0x15, 0x10},                    // 4: kind 7, skipped
        {0x00, 0x00, 0x00},                                // 5: kind 0 with byte 2 zero: skipped
        {0x0C, 0x04, 'C', 'M', 'C', ' ', 'M', 'A', 'G', '.', ' ', 'A', 'E'},  // 6
        {0x00, 0x00, 0x01},                                // 7: ends the list
        {0x02, 0x04, 0x97, 0x15, 0x10},                    // never shown
    });
    Use(m, *DiscProfile("none"));
    // Rows keep the record's place in the list, so the skipped records leave gaps: 1, 3, 6. In
    // record 3 the NUL and control bytes each show as a space, giving "MCC" followed by five
    // spaces and "004".
    const GridRows expected = {
        {"Supported Media List  1", "97:26:50/79:59:74 CD-R (16 x)"},
        {"Supported Media List  3", "MCC     004 DVD+R (08 x)"},
        {"Supported Media List  6", "CMC MAG. AE DVD-R (04 x)"},
    };
    EXPECT_EQ(Query(), expected);
    EXPECT_EQ(MakerOf(*window_, 1), "") << "no maker for DVD kinds";
}

TEST_F(DiscLibTest, DvdWritersAndDrivesOfUnknownTypeAreRefusedBeforeTheVendorCommand) {
    // The warning must match this text exactly, line breaks included.
    const QString warning =
        "Sorry ! For safety consideration , this function cannot work on a \n\nDVD burner until the F/W's bug is solved !\n";
    for (const char* drive : {"dvdwriter", "dvdminus", "unknown"}) {
        SCOPED_TRACE(drive);
        desktop_.Boxes.clear();
        Use(std::string(drive) == "unknown" ? "combo" : drive, "none");
        // The unknown type is made by refusing the capabilities read on a drive that would
        // otherwise be accepted.
        if (std::string(drive) == "unknown")
            Intercept(0x5A, [](const ScsiRequest&, SimAnswer) -> std::optional<SimAnswer> { return Refused(); });
        EXPECT_TRUE(Query().empty());
        ASSERT_EQ(desktop_.Boxes.size(), 1u);
        EXPECT_EQ(desktop_.Boxes[0].Request.Text, warning);
        EXPECT_EQ(desktop_.Boxes[0].Request.Icon, ui::BoxIcon::Warning);
        // The vendor command 0xDF is never sent to a refused drive.
        EXPECT_EQ(drive_->CountOf(0xDF), 0);
    }
}

TEST_F(DiscLibTest, AFailedListKeepsTheGridAndARefusalForLackOfPermissionIsSaid) {
    Use("combo", "none");
    Query();
    ASSERT_EQ(window_->GetRows(), 5);
    // An error sense reply (0x05 with 0x24) drops the rows it counts to zero, while the grid still
    // shows the earlier five; copying then gives nothing and shows no box.
    drive_->AddFault(SimFault::SenseAt(0xDF, 1, 0x05, 0x24, 0x00));
    window_->cmdQueryClick();
    EXPECT_EQ(window_->GetRows(), 0);
    EXPECT_EQ(window_->Grid()->rowCount(), 5) << "the grid keeps what it showed";
    window_->cmdCopyClick();
    EXPECT_EQ(desktop_.Clipboard, "");
    EXPECT_TRUE(desktop_.Boxes.empty());

    // A platform EPERM, in contrast, shows a box that names CAP_SYS_RAWIO.
    drive_->AddFault(SimFault::PlatformErrorAt(0xDF, 1, EPERM));
    window_->cmdQueryClick();
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_TRUE(desktop_.Boxes[0].Request.Text.contains("CAP_SYS_RAWIO"));

    // The capabilities page itself refused: said so, not the DVD writer warning.
    Use("combo", "none");
    // When the capabilities read itself gets EACCES, an error box naming /dev/sg is shown instead
    // of the DVD writer warning.
    drive_->AddFault(SimFault::PlatformErrorAt(0x5A, 1, EACCES));
    desktop_.Boxes.clear();
    Query();
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_EQ(desktop_.Boxes[0].Request.Icon, ui::BoxIcon::Error);
    EXPECT_TRUE(desktop_.Boxes[0].Request.Text.contains("/dev/sg"));
}

}  // namespace
}  // namespace velkor

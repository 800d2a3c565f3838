// The size buttons and the three range modes of the BLER and ATER/ADER pages.
#include "support/MainWindowFixture.h"

#include "drive/AtapiDevice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace velkor::test {
namespace {

// Each page has minute, second and frame spin boxes for its start and for its end. The helpers
// read one such triple into an Msf, whose defaulted equality lets EXPECT_EQ compare all three
// fields at once. Start serves the end triples too, since it only reads the three boxes it is
// given.
class RangesTest : public MainWindowTest {
protected:
    struct Msf {
        int M, S, F;
        bool operator==(const Msf&) const = default;
    };
    static Msf Start(QSpinBox* m, QSpinBox* s, QSpinBox* f) { return {m->value(), s->value(), f->value()}; }
    Msf BlerStart() const { return Start(window_->txtMS0, window_->txtSS0, window_->txtFS0); }
    Msf BlerEnd() const { return Start(window_->txtME0, window_->txtSE0, window_->txtFE0); }
    Msf AtipStart() const { return Start(window_->txtMS1, window_->txtSS1, window_->txtFS1); }
    Msf AtipEnd() const { return Start(window_->txtME1, window_->txtSE1, window_->txtFE1); }
};

// The start edit is preset to 10 so that the button is seen to overwrite it with 0. The end edit
// gets the block count itself as six uppercase hex digits. The MSF end adds the 150-frame offset
// and counts 75 frames a second and 4500 a minute: 1000 blocks give 1150 frames, so 0:15:25.
TEST_F(RangesTest, CheckSizeOnAPressedCdFillsTheBlerRange) {
    AddDrive("dvdwriter", "cd-rom");
    ui::TfrmMain& w = MakeWindow();
    const int blocks = static_cast<int>(w.Device->GetDiscSize());
    ASSERT_GT(blocks, 0);
    w.txtLBAS0->setText(QStringLiteral("10"));
    w.cmdChkDiscSize0->click();
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Disc size : %1 blocks").arg(blocks));
    EXPECT_EQ(w.txtLBAS0->text(), QStringLiteral("0"));
    EXPECT_EQ(w.txtLBAE0->text(), QStringLiteral("%1").arg(blocks, 6, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(BlerStart(), (Msf{0, 2, 0}));
    EXPECT_EQ(BlerEnd(), (Msf{(blocks + 150) / 4500, (blocks + 150) / 75 % 60, (blocks + 150) % 75}));
}

TEST_F(RangesTest, CheckSizeOnADualLayerDvdNamesTheEndOfLayerZero) {
    AddDrive("dvdwriter", "dvd+r-dl");
    ui::TfrmMain& w = MakeWindow();
    // The last block of layer 0 is one below the layer's size, taken in 64 bits before the
    // subtraction.
    const std::int64_t lastOfLayer0 = std::int64_t{w.Device->GetLayer0Size(true)} - 1;
    w.cmdChkDiscSize0->click();
    EXPECT_TRUE(w.SbarPanel0->text().startsWith(QStringLiteral("Disc size : ")));
    EXPECT_TRUE(w.SbarPanel0->text().endsWith(QStringLiteral(" blocks, layer 0 end address : %1").arg(lastOfLayer0)))
        << w.SbarPanel0->text().toStdString();
}

// With the structure read refused (opcode 0xAD, illegal request), layer 0 has size 0, so its last
// address reads 0 - 1.
TEST_F(RangesTest, AFailedLayerQueryShowsTheEndOfLayerZeroAsMinusOne) {
    auto drive = AddDrive("dvdwriter", "dvd-r");
    ui::TfrmMain& w = MakeWindow();
    // The DVD structures cannot be read: 0 layers, a layer 0 of size 0.
    drive->AddFault(SimFault::SenseTimes(0xAD, 1, 1000, 0x05, 0x24, 0x00));
    w.cmdChkDiscSize0->click();
    EXPECT_TRUE(w.SbarPanel0->text().endsWith(QStringLiteral(" blocks, layer 0 end address : -1")))
        << w.SbarPanel0->text().toStdString();
}

// Without a medium, the status starts with the sense key and code, 02 and 3A. The BLER page keeps
// the end that was typed before, while the ATER/ADER page sets its end to 0.
TEST_F(RangesTest, WithoutADiscTheSenseIsShownAndTheEditsStay) {
    AddDrive("dvdwriter", "none");
    ui::TfrmMain& w = MakeWindow();
    w.txtLBAE0->setText(QStringLiteral("1234"));
    w.cmdChkDiscSize0->click();
    EXPECT_TRUE(w.SbarPanel0->text().startsWith(QStringLiteral("023A"))) << w.SbarPanel0->text().toStdString();
    EXPECT_EQ(w.txtLBAE0->text(), QStringLiteral("1234"));
    w.cmdChkDiscSize1->click();
    EXPECT_TRUE(w.SbarPanel0->text().startsWith(QStringLiteral("023A")));
    EXPECT_EQ(w.txtLBAE1->text(), QStringLiteral("0"));
}

TEST_F(RangesTest, AnUnformattedDvdPlusRwHasNoReadableSizeButARawOne) {
    auto drive = AddDrive("dvdwriter", "dvd+rw-blank");
    ui::TfrmMain& w = MakeWindow();
    // Unformatted: the drive gives neither a formatted descriptor nor the physical format.
    drive->AddFault(SimFault::SenseTimes(0xAD, 1, 1000, 0x05, 0x30, 0x05));
    // The BLER button needs a formatted size and leaves 0 in the end. The ATER/ADER button instead
    // reports the raw capacity, printed like any size as six hex digits.
    w.cmdChkDiscSize0->click();
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Disc is unformatted."));
    EXPECT_EQ(w.txtLBAE0->text(), QStringLiteral("0"));

    const int raw = static_cast<int>(w.Device->GetCapacity());
    w.cmdChkDiscSize1->click();
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Disc raw size : %1 blocks (Unformatted)").arg(raw));
    EXPECT_EQ(w.txtLBAE1->text(), QStringLiteral("%1").arg(raw, 6, 16, QLatin1Char('0')).toUpper());

    // Auto Detect for a BLER test: the end becomes 0.
    w.txtLBAE0->setText(QStringLiteral("ABC"));
    ASSERT_TRUE(w.optAutoDetect0->isChecked());
    // With Auto Detect the end becomes LBA 0, written padded to six digits, so its MSF form is the
    // 150-frame offset alone, 0:2:0.
    EXPECT_TRUE(w.SyncRangeBler());
    EXPECT_EQ(w.txtLBAE0->text(), QStringLiteral("000000"));
    EXPECT_EQ(BlerEnd(), (Msf{0, 2, 0}));
}

TEST_F(RangesTest, TheModesRewriteTheOtherFormOfTheirOwnPage) {
    ui::TfrmMain& w = MakeWindow();
    // MSF Mode: LBAs without leading zeros; a start before 00:02:00 is two's complement.
    w.optMSFMode0->setChecked(true);
    // 79:59:74 is 79*4500 + 59*75 + 74 = 359999 frames; less the 150 offset, that is 359849,
    // written as 57DA9.
    w.txtME0->setValue(79), w.txtSE0->setValue(59), w.txtFE0->setValue(74);
    EXPECT_TRUE(w.SyncRangeBler());
    EXPECT_EQ(w.txtLBAS0->text(), QStringLiteral("0"));
    EXPECT_EQ(w.txtLBAE0->text(), QStringLiteral("57DA9"));
    // With 0:00:00 the start is -150, written as 32-bit two's complement: FFFFFF6A.
    w.txtSS0->setValue(0);
    EXPECT_TRUE(w.SyncRangeBler());
    EXPECT_EQ(w.txtLBAS0->text(), QStringLiteral("FFFFFF6A"));

    // LBA Mode on the ATER/ADER page: its own edits only.
    w.optLBAMode1->setChecked(true);
    // Lowercase hex is read as well. 1000 is 4096 blocks; plus 150 that is 4246 frames, so
    // 0:56:46. 57da9 maps back to 79:59:74.
    w.txtLBAS1->setText(QStringLiteral("1000"));
    w.txtLBAE1->setText(QStringLiteral("57da9"));
    const QString blerEnd = w.txtLBAE0->text();
    EXPECT_TRUE(w.SyncRangeAtip());
    EXPECT_EQ(AtipStart(), (Msf{0, 56, 46}));
    EXPECT_EQ(AtipEnd(), (Msf{79, 59, 74}));
    EXPECT_EQ(w.txtLBAE0->text(), blerEnd);

    // MSF Mode on page 1 reaches page 1's LBA edits, whatever page 0 holds.
    w.optMSFMode1->setChecked(true);
    w.txtMS1->setValue(1), w.txtSS1->setValue(0), w.txtFS1->setValue(0);
    EXPECT_TRUE(w.SyncRangeAtip());
    EXPECT_EQ(w.txtLBAS1->text(), QStringLiteral("10FE"));  // 4500 - 150
    EXPECT_EQ(w.txtLBAE0->text(), blerEnd);
    // No message box appeared in any step of this test.
    EXPECT_TRUE(desktop_.Boxes.empty());
}

TEST_F(RangesTest, AnLbaThatIsNoNumberIsRefusedBeforeAnyEditChanges) {
    ui::TfrmMain& w = MakeWindow();
    w.optLBAMode0->setChecked(true);
    // Text set by the program passes no validator: nine digits would lose the high one.
    for (const char* bad : {"", "123456789", "12G4", "0x10", " 10"}) {
        SCOPED_TRACE(bad);
        desktop_.Boxes.clear();
        w.txtLBAS0->setText(QStringLiteral("1000"));
        w.txtLBAE0->setText(QString::fromLatin1(bad));
        // The start minute is set to 7 so that a written start would show: the valid start 1000
        // would turn it into 0:56:46.
        w.txtMS0->setValue(7);
        EXPECT_FALSE(w.SyncRangeBler());
        ASSERT_EQ(desktop_.Boxes.size(), 1u);
        EXPECT_EQ(desktop_.Boxes[0].Request.Text, QStringLiteral("'%1' is not a valid integer value").arg(bad));
        EXPECT_EQ(BlerStart(), (Msf{7, 2, 0})) << "the valid start was not written either";
    }
}

}  // namespace
}  // namespace velkor::test

// The chipset's scan commands against the simulated pickup: it is placed by a seek, reads on
// at the scan speed as the clock runs, and reports the decoder's counts of where it is.
#include <gtest/gtest.h>

#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

class VendorScan : public SimDriveFixture {
protected:
    void Use(const char* driveName, DiscModel disc) { SimDriveFixture::Use(DriveNamed(driveName), std::move(disc)); }
    uint8_t At(size_t i) const { return device_->ReadBuf[i]; }
    uint32_t Be16(uint32_t i) const { return device_->GetBE16(i); }
};

TEST_F(VendorScan, CdScanReportsBcdPositionAndCountsOfTheZone) {
    Use("dvdwriter", DiscNamed("cdr"));  // C1 2 / C2 0, and 35 / 2 from LBA 200000 to 230000
    ASSERT_TRUE(device_->SetSpeed(false, false, 16, 16));
    ASSERT_TRUE(device_->VendorDF01(0));
    ASSERT_TRUE(device_->VendorSeek(0x00, 0x02, 0x00));  // 00:02:00 is LBA 0
    ASSERT_TRUE(device_->ReadScanPosition());
    EXPECT_EQ(At(0), 0x00);
    EXPECT_EQ(At(1), 0x02);
    ASSERT_TRUE(device_->ReadScanCounters());
    EXPECT_EQ(Be16(0), 2u);
    EXPECT_EQ(Be16(2), 0u);

    // A second later the pickup has read on at the 16x set: 1200 sectors, 16 seconds of CD time.
    machine_->Clock().AdvanceSeconds(1.0);
    ASSERT_TRUE(device_->ReadScanPosition());
    EXPECT_EQ(At(0), 0x00);
    EXPECT_EQ(At(1), 0x18);  // 00:18
    ASSERT_TRUE(device_->VendorSeek(0x46, 0x42, 0x00));  // LBA 210000
    ASSERT_TRUE(device_->ReadScanPosition());
    ASSERT_TRUE(device_->ReadScanCounters());
    EXPECT_EQ(Be16(0), 35u);
    EXPECT_EQ(Be16(2), 2u);
    ASSERT_TRUE(device_->VendorDF01(1));
}

TEST_F(VendorScan, F30ETellsDvdPositionAsLbaAndItsCounts) {
    DiscModel disc = DiscNamed("dvd-rom");  // PI 60 / PIF 3 from 1500000 to 1600000
    disc.Errors.Unreadable = {{3000000, 3000100, 0, 0}};
    Use("dvdrom", disc);
    ASSERT_TRUE(device_->Seek10(1550000, 0));
    ASSERT_TRUE(device_->VendorF30E(0x10));
    EXPECT_EQ(uint32_t{At(1)} << 16 | Be16(2), 1550000u);
    EXPECT_EQ(Be16(4), 60u);
    EXPECT_EQ(Be16(6), 3u);
    ASSERT_TRUE(device_->Seek10(3000050, 0));
    EXPECT_FALSE(device_->VendorF30E(0x10));
    EXPECT_TRUE(device_->SenseKeyAscIs(0x03, 0x11));
}

TEST_F(VendorScan, CdPositionOfF30EIsInPlainNumbers) {
    Use("combo", DiscNamed("cdr"));
    ASSERT_TRUE(device_->Seek10(210000, 0));
    ASSERT_TRUE(device_->VendorF30E(0x10));
    EXPECT_EQ(At(1), 46);
    EXPECT_EQ(At(2), 42);
    EXPECT_EQ(At(3), 0);
}

}  // namespace
}  // namespace velkor

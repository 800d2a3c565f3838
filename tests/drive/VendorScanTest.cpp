// The chipset's scan commands against the simulated pickup: it is placed by a seek, reads on
// at the scan speed as the clock runs, and reports the decoder's counts of where it is.
#include <gtest/gtest.h>

#include "drive/AtapiDevice.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

class VendorScan : public ::testing::Test {
protected:
    void Use(const char* driveName, DiscModel disc) {
        drive_ = machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile(driveName), std::move(disc));
        device_ = std::make_unique<AtapiDevice>(InterfaceMode::PassThrough);
        ASSERT_TRUE(device_->SelectDrive(0));
    }
    uint8_t At(size_t i) const { return device_->ReadBuf[i]; }
    uint32_t Be16(size_t i) const { return uint32_t{At(i)} << 8 | At(i + 1); }

    SimMachine machine_;
    std::shared_ptr<SimDrive> drive_;
    std::unique_ptr<AtapiDevice> device_;
};

TEST_F(VendorScan, CdScanReportsBcdPositionAndCountsOfTheZone) {
    Use("dvdwriter", *DiscProfile("cdr"));  // C1 2 / C2 0, and 35 / 2 from LBA 200000 to 230000
    ASSERT_TRUE(device_->VendorDF01(0));
    ASSERT_TRUE(device_->VendorSeek(0x00, 0x02, 0x00));  // 00:02:00 is LBA 0
    ASSERT_TRUE(device_->ReadScanPosition());
    EXPECT_EQ(At(0), 0x00);
    EXPECT_EQ(At(1), 0x02);
    ASSERT_TRUE(device_->ReadScanCounters());
    EXPECT_EQ(Be16(0), 2u);
    EXPECT_EQ(Be16(2), 0u);

    // A second later the pickup has read on at 16x: 1200 sectors, 16 seconds of CD time.
    machine_.Clock().AdvanceSeconds(1.0);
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
    DiscModel disc = *DiscProfile("dvd-rom");  // PI 60 / PIF 3 from 1500000 to 1600000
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
    Use("combo", *DiscProfile("cdr"));
    ASSERT_TRUE(device_->Seek10(210000, 0));
    ASSERT_TRUE(device_->VendorF30E(0x10));
    EXPECT_EQ(At(1), 46);
    EXPECT_EQ(At(2), 42);
    EXPECT_EQ(At(3), 0);
}

}  // namespace
}  // namespace velkor

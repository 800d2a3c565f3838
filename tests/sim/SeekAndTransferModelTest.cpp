/*
 * Checks the simulated drive's timing and range rules through a SimDriveFixture: seek times, reads
 * past the last block and zoned write speeds. Each case hands a drive and disc to Use, then sends
 * commands through device_, whose LastCommand and rate queries show what the model charged.
 */
#include <gtest/gtest.h>

#include "support/PressedDisc.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

class SeekAndTransferModel : public SimDriveFixture {};

TEST_F(SeekAndTransferModel, SeekTimesFollowRadialDistanceAndLayer) {
    // A seek costs settling, plus full stroke times the radial distance as a fraction of the
    // layer's length, plus the layer jump when the layers differ. On layer 1, block b lies over
    // block 2*layer0-1-b of layer 0. With layer0 at 1000, 1200 lies over 799 and 1700 over 299;
    // they are 500 apart, giving 0.015 + 0.12*0.5. Block 1500 lies over 499, so the seek from 1500
    // to 499 costs only settling and the jump.
    const SeekModel m;  // 15 ms settling, 120 ms full stroke, 50 ms layer jump
    struct Case {
        uint32_t layer0, from, to;
        double seconds;
    } cases[] = {
        {0, 0, 992, 0.015 + 0.12 * 0.992},
        {0, 992, 0, 0.015 + 0.12 * 0.992},
        {0, 500, 500, 0.015},
        {0, 0, 999, 0.015 + 0.12 * 0.999},
        // Layer 1 runs back from the outside: its start lies over the end of layer 0.
        {1000, 999, 1000, 0.015 + 0.05},
        {1000, 0, 1000, 0.015 + 0.12 * 0.999 + 0.05},
        {1000, 0, 1999, 0.015 + 0.05},
        {1000, 1500, 499, 0.015 + 0.05},
        {1000, 1200, 1700, 0.015 + 0.12 * 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer0 << ": " << c.from << " -> " << c.to);
        // Dual-layer cases use a disc of two equal layers; single-layer ones use a 1000-block
        // disc.
        const DiscModel disc = PressedDisc(c.layer0 ? 2 * c.layer0 : 1000, c.layer0);
        EXPECT_NEAR(m.Seconds(disc, c.from, c.to), c.seconds, 1e-12);

        // The drive takes exactly that long, as its command record shows.
        Use(*DriveProfile("dvdwriter"), disc);
        ASSERT_TRUE(device_->Seek10(c.from, 0));
        ASSERT_TRUE(device_->Seek10(c.to, 0));
        EXPECT_NEAR(device_->LastCommand.Seconds, c.seconds, 1e-6);
    }
}

TEST_F(SeekAndTransferModel, ReadsPastTheEndOnlyWhenTheDiscSaysSo) {
    DiscModel disc = PressedDisc(1000);
    Use(*DriveProfile("cdrw"), disc);
    // Blocks 975 to 999 fit a 1000-block disc, while 980 plus 25 runs past the end and fails.
    EXPECT_TRUE(device_->Read10(0, 975, 25, 0));
    EXPECT_FALSE(device_->Read10(0, 980, 25, 0));
    EXPECT_EQ(device_->GetSenseCode(), "052100");
    EXPECT_EQ(device_->ReadRate(1000, 3, 25), 0.0);

    disc.ReadsPastEnd = true;
    Use(*DriveProfile("cdrw"), disc);
    EXPECT_TRUE(device_->Read10(0, 980, 25, 0));
    EXPECT_TRUE(device_->Read10(0, 0x00FFFFF0, 25, 0));
    EXPECT_GT(device_->ReadRate(1000, 3, 25), 0.0);
    EXPECT_EQ(device_->GetDiscSize(), 999u);  // the last block it reports stays
}

TEST_F(SeekAndTransferModel, WriteSpeedFollowsTheZones) {
    DriveModel drive = *DriveProfile("dvdwriter");
    // A zone's speed holds from its starting block up to the next zone, so 99000 still writes at
    // 4050 and 2000000 at 10800.
    drive.Control.DvdWrite = sim::SpeedProfile::Zoned({{0, 4050.0}, {100000, 8100.0}, {300000, 10800.0}});
    Use(drive, *DiscProfile("dvd+rw"));
    for (const auto& [lba, kBps] : {std::pair{0u, 4050.0}, {99000u, 4050.0}, {100000u, 8100.0},
                                    {250000u, 8100.0}, {300000u, 10800.0}, {2000000u, 10800.0}}) {
        SCOPED_TRACE(lba);
        ASSERT_TRUE(device_->Seek10(lba, 0));  // the pickup waits where the run starts
        EXPECT_NEAR(device_->WriteRate(lba, 10, 32, false, 0), kBps, kBps * 1e-6);
    }
}

}  // namespace
}  // namespace velkor

/*
 * Checks that a CLV profile holds one speed, a CAV profile's squared speed grows linearly with the
 * LBA, and a partial CAV profile is held at its cap. Also checks transfer times under an optional
 * cap, and that region changes count down until the region is permanent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drive/RegionState.h"
#include "sim/models/RegionModel.h"
#include "sim/models/SpeedProfile.h"

namespace velkor::sim {
namespace {

TEST(SpeedProfile, ClvCavAndPartialCav) {
    const SpeedProfile clv = SpeedProfile::Clv(1800.0);
    EXPECT_DOUBLE_EQ(clv.SpeedAt(0), 1800.0);
    EXPECT_DOUBLE_EQ(clv.SpeedAt(300000), 1800.0);

    // CAV: the speed follows the radius, v^2 linear in the LBA.
    const SpeedProfile cav = SpeedProfile::Cav(3000.0, 7200.0, 360000);
    EXPECT_DOUBLE_EQ(cav.SpeedAt(0), 3000.0);
    // The midpoint gives √((3000²+7200²)/2) ≈ 5515, above the plain mean of 5100.
    EXPECT_NEAR(cav.SpeedAt(180000), std::sqrt((3000.0 * 3000 + 7200.0 * 7200) / 2), 1e-9);
    // An LBA past the profile's end keeps the outer speed.
    EXPECT_DOUBLE_EQ(cav.SpeedAt(400000), 7200.0);
    EXPECT_DOUBLE_EQ(cav.MaxSpeed(), 7200.0);

    const SpeedProfile pcav = SpeedProfile::PartialCav(3000.0, 7200.0, 360000, 6000.0);
    EXPECT_DOUBLE_EQ(pcav.SpeedAt(0), 3000.0);
    // Plain CAV would reach about 7117 here, so the cap holds it at 6000.
    EXPECT_NEAR(pcav.SpeedAt(350000), 6000.0, 1e-9);
    EXPECT_LT(pcav.SpeedAt(100000), 6000.0);
    EXPECT_DOUBLE_EQ(pcav.MaxSpeed(), 6000.0);
}

TEST(SpeedProfile, TransferTimeHonoursTheCap) {
    const SpeedProfile clv = SpeedProfile::Clv(2700.0);
    // 27 blocks at 2 KB each take 0.02 s at 2700, and 0.04 s when capped to 1350.
    EXPECT_DOUBLE_EQ(clv.SecondsFor(0, 27, 0.0), 27 * 2.0 / 2700.0);
    EXPECT_DOUBLE_EQ(clv.SecondsFor(0, 27, 1350.0), 27 * 2.0 / 1350.0);
    EXPECT_EQ(clv.SecondsFor(0, 0), 0.0);
    EXPECT_EQ(SpeedProfile().SecondsFor(0, 10), 0.0);
}

TEST(RegionModel, ChangesCountDownToPermanent) {
    RegionModel region;
    region.State.UserChanges = 2;
    EXPECT_EQ(region.SetRegionMask(0xFC), RegionModel::Change::InvalidMask);  // two regions
    EXPECT_EQ(region.State.UserChanges, 2);

    EXPECT_EQ(region.SetRegionMask(MaskForRegion(2)), RegionModel::Change::Made);
    // Each change takes one from the count, and one change left marks the state as the last
    // change.
    EXPECT_EQ(region.State.UserChanges, 1);
    EXPECT_EQ(region.State.TypeCode, region_type::LastChange);
    EXPECT_EQ(RegionFromMask(region.State.RegionMask), 2);

    EXPECT_EQ(region.SetRegionMask(MaskForRegion(1)), RegionModel::Change::Made);
    EXPECT_EQ(region.State.UserChanges, 0);
    EXPECT_EQ(region.State.TypeCode, region_type::Permanent);

    // With no changes left, the mask stays on region 1.
    EXPECT_EQ(region.SetRegionMask(MaskForRegion(3)), RegionModel::Change::NoneLeft);
    EXPECT_EQ(RegionFromMask(region.State.RegionMask), 1);
}

}  // namespace
}  // namespace velkor::sim

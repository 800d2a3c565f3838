/*
 * Checks that Fixed rounds to significant digits before padding decimals, and the size and speed
 * formatters built on it.
 */
#include "ui/tools/InfoFormat.h"

#include <gtest/gtest.h>

namespace velkor::ui {
namespace {

TEST(InfoFormat, FixedRoundsToSignificantDigitsFirst) {
    EXPECT_EQ(Fixed(702.826, 4, 2), "702.80");
    EXPECT_EQ(Fixed(4.3777, 4, 2), "4.38");
    EXPECT_EQ(Fixed(8192.0, 4, 2), "8192.00");
    EXPECT_EQ(Fixed(12345.6, 4, 2), "12350.00");
    EXPECT_EQ(Fixed(0.0, 4, 1), "0.0");
    // 359847 × 2048 bytes / 1 048 576 is 702.826…, the same value as the first case.
    EXPECT_EQ(MegaBytes(359847), "702.80 MB");
    EXPECT_EQ(DvdSpeed(3324), "2.4");
    EXPECT_EQ(CdSpeed(175), "0");
}

}  // namespace
}  // namespace velkor::ui

#include "drive/AddressUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velkor {
namespace {

struct MsfCase {
    int m, s, f, lba;
};

TEST(AddressUtils, MsfAndLbaConvertBothWays) {
    const MsfCase cases[] = {
        {0, 2, 0, 0}, {0, 0, 0, -150}, {0, 3, 1, 76}, {1, 0, 0, 4350},
        {79, 59, 74, 359849}, {0, 1, 74, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lba);
        EXPECT_EQ(MSFToLBA(c.m, c.s, c.f), c.lba);
        EXPECT_EQ(LBAToMinutes(c.lba), c.m);
        EXPECT_EQ(LBAToSeconds(c.lba), c.s);
        EXPECT_EQ(LBAToFrames(c.lba), c.f);
        EXPECT_EQ(Msf::FromLba(c.lba), (Msf{c.m, c.s, c.f}));
    }
}

TEST(AddressUtils, NegativeFrameCountsTruncateTowardZero) {
    // a = -151: frames -1, seconds -2, minutes 0 (remainders carry the dividend's sign).
    EXPECT_EQ(LBAToFrames(-301), -1);
    EXPECT_EQ(LBAToSeconds(-301), -2);
    EXPECT_EQ(LBAToMinutes(-301), 0);
}

TEST(AddressUtils, AddressesFromAnywhereWrapAt32BitsWithoutOverflow) {
    // An LBA or MSF from a drive's answer may be any value; the arithmetic wraps as 32-bit
    // arithmetic does (the sanitizer build fails on a signed overflow).
    EXPECT_EQ(Msf::FromLba(INT32_MAX), (Msf{-477218, -33, -24}));
    EXPECT_EQ(Msf::FromLba(INT32_MIN), (Msf{-477218, -33, -23}));
    EXPECT_EQ(MSFToLBA(INT32_MAX, 59, 74), -151);
    EXPECT_EQ(IntAbs(INT32_MIN), INT32_MIN);
    EXPECT_EQ(BinToBCD(INT32_MIN), 858993464);
}

TEST(AddressUtils, BinToBcd) {
    EXPECT_EQ(BinToBCD(59), 0x59);
    EXPECT_EQ(BinToBCD(-7), 7);
    EXPECT_EQ(BinToBCD(123), 195);  // not a BCD byte: callers pass 0 to 99
    EXPECT_EQ(BinToBCD(0), 0);
}

TEST(AddressUtils, PadString) {
    const std::string thirty(30, 'x');
    EXPECT_EQ(PadString(thirty, 24), thirty);
    EXPECT_EQ(PadString("abc", 6), "abc   ");
    EXPECT_EQ(PadString("abc", 6, '.', true), "...abc");
    EXPECT_EQ(PadString("abc", 0), "abc");
    EXPECT_EQ(PadString("abc", -5), "abc");
    EXPECT_EQ(PadString("", 1000).size(), 255u);
}

}  // namespace
}  // namespace velkor

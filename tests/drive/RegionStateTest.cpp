/*
 * Checks the region helpers: a mask byte maps to a region number, region numbers outside 1 to 8
 * get no key data and the all-set mask 0xFF, and an RPC state packs into bytes and parses back.
 */
#include "drive/RegionState.h"

#include <gtest/gtest.h>

#include <climits>

namespace velkor {
namespace {

TEST(RegionState, RegionFromMask) {
    struct Case {
        uint8_t mask;
        int region;
    } cases[] = {{0xFE, 1}, {0x7F, 8}, {0xFC, 2}, {0xFF, 0}, {0x00, 8}, {0xFB, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(RegionFromMask(c.mask), c.region);
    }
}

TEST(RegionState, KeyDataOnlyForRegionsOneToEight) {
    EXPECT_FALSE(RegionKeyData(0));
    EXPECT_FALSE(RegionKeyData(9));
    const auto two = RegionKeyData(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, (std::array<uint8_t, 8>{0x00, 0x06, 0x00, 0x00, 0xFD, 0x00, 0x00, 0x00}));
    // Byte 4 of the key data holds the mask with only that region's bit cleared, as 0xFD does for
    // region 2.
    EXPECT_EQ((*RegionKeyData(1))[4], 0xFE);
    EXPECT_EQ((*RegionKeyData(8))[4], 0x7F);
    // A number that is no region names none, whatever its size (no shift out of range).
    for (int region : {0, 9, 33, -1, INT_MIN, INT_MAX}) EXPECT_EQ(MaskForRegion(region), 0xFF) << region;
}

TEST(RegionState, StateRoundTrip) {
    const RpcState s{1, 4, 3, 0xFD, 1};
    const auto bytes = EncodeRpcState(s);
    // Here 1 << 6, 4 << 3 and 3 give 64 + 32 + 3 = 99.
    EXPECT_EQ(bytes[4], (1 << 6) | (4 << 3) | 3);
    const auto back = ParseRpcState(AnswerView(bytes.data(), bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TypeCode, 1);
    EXPECT_EQ(back->VendorResets, 4);
    EXPECT_EQ(back->UserChanges, 3);
    EXPECT_EQ(back->RegionMask, 0xFD);
    EXPECT_EQ(back->RpcScheme, 1);
    EXPECT_FALSE(ParseRpcState(AnswerView(bytes.data(), 6)));
}

}  // namespace
}  // namespace velkor

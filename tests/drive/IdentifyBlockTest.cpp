#include "drive/IdentifyBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drive/TransferRate.h"

namespace velkor {
namespace {

TEST(IdentifyBlock, SignatureSwapsTheRevisionCharacters) {
    const auto sig = IdentifySignature("1.0S");
    EXPECT_EQ(std::string(sig.begin(), sig.end()), ".1S0    ");
}

TEST(IdentifyBlock, FindsTheBlockAroundTheRevision) {
    std::vector<uint8_t> dump(kIdentifyDumpSize, 0);
    const auto sig = IdentifySignature("1.0S");
    std::memcpy(dump.data() + 100, sig.data(), 8);
    EXPECT_EQ(FindIdentifyBlock(dump, 4096, sig), 54u);  // copy bytes 54-231
    EXPECT_FALSE(FindIdentifyBlock(dump, 100, sig));      // not inside what was read
    EXPECT_FALSE(FindIdentifyBlock(dump, 0, sig));

    std::vector<uint8_t> early(kIdentifyDumpSize, 0);
    std::memcpy(early.data() + 10, sig.data(), 8);  // before position 46: no block room
    EXPECT_FALSE(FindIdentifyBlock(early, 4096, sig));
}

TEST(IdentifyBlock, SearchStaysInsideASmallDump) {
    std::vector<uint8_t> dump(200, 0);
    const auto sig = IdentifySignature("ABCD");
    std::memcpy(dump.data() + 80, sig.data(), 8);  // 80 + 132 runs past the end
    EXPECT_FALSE(FindIdentifyBlock(dump, dump.size(), sig));
    std::memcpy(dump.data() + 60, sig.data(), 8);
    EXPECT_EQ(FindIdentifyBlock(dump, dump.size(), sig), 14u);
}

// Searching while the dump grows finds the block the whole search finds, and calls it complete
// only once all of it was read.
TEST(IdentifyBlock, TheGrowingSearchFindsWhatTheWholeSearchFinds) {
    std::vector<uint8_t> dump(kIdentifyDumpSize, 0);
    const auto sig = IdentifySignature("1.0S");
    std::memcpy(dump.data() + 300, sig.data(), 8);   // the first match, split by a chunk edge
    std::memcpy(dump.data() + 1000, sig.data(), 8);  // a later one
    IdentifyBlockSearch search(sig);
    EXPECT_FALSE(search.Advance(dump, 256));
    EXPECT_FALSE(search.Block());
    EXPECT_FALSE(search.Advance(dump, 384));  // matched at 300; its block runs to 254 + 178 = 432
    EXPECT_EQ(search.Block(), 254u);
    EXPECT_TRUE(search.Advance(dump, 512));
    EXPECT_TRUE(search.Advance(dump, 4096));
    EXPECT_EQ(search.Block(), FindIdentifyBlock(dump, 4096, sig));
}

TEST(TransferRate, RateAndDecayGuardTheirDivisors) {
    EXPECT_DOUBLE_EQ(TransferRateKBps(25, 30, 0.5), 3000.0);
    EXPECT_EQ(TransferRateKBps(25, 30, 0.0), 0.0);
    EXPECT_EQ(TransferRateKBps(25, 30, -1e-9), 0.0);
    EXPECT_DOUBLE_EQ(LaserDecayPercent(1000, 950), 5.0);
    EXPECT_DOUBLE_EQ(LaserDecayPercent(1000, 1100), 10.0);
    EXPECT_EQ(LaserDecayPercent(0, 950), -1.0);
}

}  // namespace
}  // namespace velkor

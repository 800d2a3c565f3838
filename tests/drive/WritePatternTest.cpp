/*
 * Checks the write test pattern. Each 2048-byte sector starts with a big-endian sector number,
 * carries a payload up to byte 2045 and ends with a little-endian check word. The check word is
 * the payload sum, which FillWritePattern takes or returns, plus the Checksum16 of the sector's
 * four header bytes. Passing the earlier sum back in lets a buffer be re-stamped with new sector
 * numbers.
 */
#include "drive/WritePattern.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"

namespace velkor {
namespace {

uint16_t CheckWord(const uint8_t* sector) { return uint16_t(sector[2046] | (sector[2047] << 8)); }

TEST(WritePattern, Checksum16) {
    const uint8_t a[] = {0x01, 0x00, 0x02, 0x00};
    const uint8_t b[] = {0xFF, 0xFF, 0x02, 0x00};
    EXPECT_EQ(Checksum16(a, 4), 3);
    // Words are read little-endian and summed modulo 65536: 0xFFFF + 0x0002 = 0x10001, of which
    // only 1 is kept.
    EXPECT_EQ(Checksum16(b, 4), 1);
}

TEST(WritePattern, RestampKeepsThePayload) {
    std::vector<uint8_t> buf(2 * kPatternSectorSize, 0x5A);
    PatternRandom rng([] { return 1u; });
    const int32_t x = 0x1234;
    EXPECT_EQ(FillWritePattern(buf, x, 2, 1000, false, false, rng), x);
    EXPECT_EQ((std::vector<uint8_t>(buf.begin(), buf.begin() + 4)), (std::vector<uint8_t>{0, 0, 0x03, 0xE8}));
    EXPECT_EQ((std::vector<uint8_t>(buf.begin() + 2048, buf.begin() + 2052)), (std::vector<uint8_t>{0, 0, 0x03, 0xE9}));
    // The header bytes 00 00 03 E8 read as the little-endian words 0x0000 and 0xE803.
    EXPECT_EQ(CheckWord(buf.data()), uint16_t(x + 0x0000 + 0xE803));
    EXPECT_EQ(CheckWord(buf.data() + 2048), uint16_t(x + 0x0000 + 0xE903));
    EXPECT_EQ(buf[4], 0x5A);
    EXPECT_EQ(buf[2048 + 2045], 0x5A);
}

TEST(WritePattern, RandomFillWithReuseCopiesTheFirstPayload) {
    std::vector<uint8_t> buf(3 * kPatternSectorSize, 0);
    PatternRandom rng([] { return 42u; });
    const int32_t sum = FillWritePattern(buf, -1, 3, 500, true, true, rng);
    EXPECT_EQ(sum, Checksum16(buf.data() + 4, 2042));
    for (int i = 1; i < 3; ++i) {
        const uint8_t* s = buf.data() + i * 2048;
        EXPECT_TRUE(std::equal(s + 4, s + 2046, buf.data() + 4)) << i;
        // Only the low byte of the sector number sits in byte 3.
        EXPECT_EQ(s[3], uint8_t(500 + i));
        EXPECT_EQ(CheckWord(s), uint16_t(sum + Checksum16(s, 4)));
    }
    // The same seed gives the same pattern; a re-stamp with the returned sum stays valid.
    std::vector<uint8_t> again(3 * kPatternSectorSize, 0);
    PatternRandom same([] { return 42u; });
    EXPECT_EQ(FillWritePattern(again, -1, 3, 500, true, true, same), sum);
    EXPECT_EQ(again, buf);
    FillWritePattern(buf, sum, 3, 9000, false, false, rng);
    EXPECT_EQ(CheckWord(buf.data() + 4096), uint16_t(sum + Checksum16(buf.data() + 4096, 4)));
}

TEST(WritePattern, DefaultSeedIsTheClockSecond) {
    VirtualClock clock;
    ScopedClock use(clock);
    std::vector<uint8_t> a(kPatternSectorSize), b(kPatternSectorSize), c(kPatternSectorSize);
    PatternRandom rng;
    FillWritePattern(a, 0, 1, 0, true, false, rng);
    clock.AdvanceSeconds(0.5);
    FillWritePattern(b, 0, 1, 0, true, false, rng);
    clock.AdvanceSeconds(1.0);
    FillWritePattern(c, 0, 1, 0, true, false, rng);
    // The default seed comes from the clock's whole seconds, so 0 s and 0.5 s share one seed and
    // 1.5 s does not.
    EXPECT_EQ(a, b);  // within the same second
    EXPECT_NE(a, c);
}

TEST(WritePattern, CountBeyondTheBufferFillsOnlyWhatFits) {
    std::vector<uint8_t> buf(kPatternSectorSize + 100, 0xEE);
    PatternRandom rng([] { return 7u; });
    FillWritePattern(buf, 0, 5, 0, true, false, rng);
    // Five sectors do not fit; only the one whole sector is written, and the 100 trailing bytes
    // keep 0xEE.
    EXPECT_EQ(buf[kPatternSectorSize], 0xEE);
}

}  // namespace
}  // namespace velkor

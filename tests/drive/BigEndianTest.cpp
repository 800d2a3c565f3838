/*
 * Tests the big-endian readers and writers over byte spans. Reads assemble bytes most significant
 * first. A read that would run past the end returns zero, even from a position near the size_t
 * maximum. A write that would not fit returns false and leaves the buffer unchanged, and a 24-bit
 * write stores only the low bits of its value.
 */
#include "drive/BigEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace velkor {
namespace {

TEST(BigEndian, ReadsValuesInsideTheBuffer) {
    const std::array<uint8_t, 6> data{0x12, 0x34, 0x56, 0x78, 0x9A, 0xFF};
    EXPECT_EQ(GetBE32(data, 0), 0x12345678u);
    // Position 2 reads bytes 2 to 5 (0x56, 0x78, 0x9A, 0xFF), so the read ends exactly at the end
    // of the six-byte buffer and is still accepted.
    EXPECT_EQ(GetBE32(data, 2), 0x56789AFFu);  // the last four bytes
    EXPECT_EQ(GetBE24(data, 3), 0x789AFFu);
    EXPECT_EQ(GetBE16(data, 4), 0x9AFF);
}

TEST(BigEndian, ShortBufferReadsZeroAndWritesNothing) {
    const std::array<uint8_t, 3> data{0xAA, 0xBB, 0xCC};
    struct Case {
        std::size_t pos;
        uint32_t be32, be24, be16;
    };
    // Each row gives the expected reads at one position of the three-byte buffer. At position 1
    // only two bytes remain, so the 16-bit read gives 0xBBCC while the 24-bit and 32-bit reads
    // give 0.
    const Case cases[] = {
        {0, 0, 0xAABBCC, 0xAABB},
        {1, 0, 0, 0xBBCC},
        {2, 0, 0, 0},
        {3, 0, 0, 0},
        {std::numeric_limits<std::size_t>::max(), 0, 0, 0},  // no wrap-around past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(GetBE32(data, c.pos), c.be32);
        EXPECT_EQ(GetBE24(data, c.pos), c.be24);
        EXPECT_EQ(GetBE16(data, c.pos), c.be16);
    }
    EXPECT_EQ(GetBE16(std::span<const uint8_t>{}, 0), 0);

    std::array<uint8_t, 5> out{1, 2, 3, 4, 5};
    EXPECT_FALSE(PutBE32(out, 2, 0xDEADBEEF));
    EXPECT_FALSE(PutBE24(out, 3, 0xDEADBE));
    // Position max-1 plus three bytes overflows size_t, so a wrapped-around write into the front
    // of the buffer would pass a naive bounds check; the call must still return false.
    EXPECT_FALSE(PutBE24(out, std::numeric_limits<std::size_t>::max() - 1, 1));
    EXPECT_EQ(out, (std::array<uint8_t, 5>{1, 2, 3, 4, 5}));
}

TEST(BigEndian, WritesTheLowBits) {
    std::array<uint8_t, 8> out{};
    EXPECT_TRUE(PutBE32(out, 4, 0x01020304));
    // Writing 0xFFA1B2C3 as 24 bits puts A1 B2 C3 at bytes 0 to 2 and drops the top byte FF. Byte
    // 3, between the two writes, stays zero.
    EXPECT_TRUE(PutBE24(out, 0, 0xFFA1B2C3));  // only the low 24 bits
    EXPECT_EQ(out, (std::array<uint8_t, 8>{0xA1, 0xB2, 0xC3, 0x00, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(GetBE32(out, 4), 0x01020304u);
}

}  // namespace
}  // namespace velkor

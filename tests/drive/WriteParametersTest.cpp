/*
 * Checks how a write-mode preset is merged into a sensed write parameters page. Sensed gives every
 * byte a distinct value, so bytes that ApplyWriteParameters leaves alone can be told from bytes it
 * wrote. WriteModePreset turns a mode number, a test-write flag and two trailing values into the
 * fields, and returns nothing for modes outside 0 to 13.
 */
#include "drive/WriteParameters.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace velkor {
namespace {

std::array<uint8_t, kWriteParametersLength> Sensed() {
    std::array<uint8_t, kWriteParametersLength> page{};
    // Each byte starts as 0xA0 + i; byte 10, for example, holds 0xAA before the merge.
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(0xA0 + i);
    return page;
}

TEST(WriteParameters, ModeSevenForTheCdWriteTests) {
    auto page = Sensed();
    ApplyWriteParameters(page, *WriteModePreset(7, false, 32, 150), nullptr);
    EXPECT_EQ(page[10], 0x41);
    EXPECT_EQ(page[11], 0xC4);
    EXPECT_EQ(page[12], 10);
    EXPECT_EQ(page[13], 0);
    EXPECT_EQ(page[16], 0);
    // The two trailing preset values land big-endian: 32 in bytes 18 to 21 and 150 in bytes 22 and
    // 23.
    EXPECT_EQ((std::array<uint8_t, 6>{page[18], page[19], page[20], page[21], page[22], page[23]}),
              (std::array<uint8_t, 6>{0x00, 0x00, 0x00, 0x20, 0x00, 0x96}));
    // Bytes the page does not set keep the drive's values.
    const auto sensed = Sensed();
    for (size_t i : {0, 7, 8, 9, 14, 15, 17, 24, 55, 56, 59}) EXPECT_EQ(page[i], sensed[i]) << i;
}

TEST(WriteParameters, ModeTwelveWithTestWrite) {
    auto page = Sensed();
    ApplyWriteParameters(page, *WriteModePreset(12, true, 32, 150), nullptr);
    // Test write sets bit 4 of byte 10: the preset gives 0x60 without it, as the table below
    // shows, and 0x70 with it.
    EXPECT_EQ(page[10], 0x70);
    EXPECT_EQ(page[11], 0xC5);
    EXPECT_EQ(page[12], 8);
    EXPECT_EQ(page[13], 16);
}

// Values wider than their field are cut to it; none spills into a neighbour or overflows.
TEST(WriteParameters, FieldsKeepToTheirWidths) {
    for (int v : {-1, INT_MAX, INT_MIN, 0x12345678}) {
        SCOPED_TRACE(v);
        WriteParameters p{v, v, v, v, v, v, v, v, v, v, v, 0, 0};
        auto page = Sensed();
        ApplyWriteParameters(page, p, nullptr);
        const unsigned u = static_cast<unsigned>(v);
        // For 0x12345678 the low bit is 0 and the low nibble 8, so bytes 10 and 11 expect 0x08,
        // byte 12 expects 8 and byte 13 expects 0x78; for −1, byte 10 expects 0x7F and byte 11
        // 0xFF.
        EXPECT_EQ(page[10], (u & 1) << 6 | (u & 1) << 5 | (u & 1) << 4 | (u & 15));
        EXPECT_EQ(page[11], (u & 3) << 6 | (u & 1) << 5 | (u & 1) << 4 | (u & 15));
        EXPECT_EQ(page[12], u & 15);
        EXPECT_EQ(page[13], u & 0xFF);
        EXPECT_EQ(page[16], u & 0xFF);
    }
}

TEST(WriteParameters, PresetTable) {
    // (mode, byte 10 without test write, byte 11, data block type, link size, session format)
    struct Row {
        int mode;
        uint8_t b10, b11, dbt, link, format;
    } rows[] = {
        {0, 0x40, 0x27, 10, 0, 0x20}, {1, 0x41, 0xC4, 8, 0, 0},   {2, 0x41, 0xC4, 8, 0, 0},
        {3, 0x41, 0xC4, 9, 0, 0},     {4, 0x41, 0xC4, 10, 0, 0},  {5, 0x41, 0xC4, 12, 0, 0},
        {6, 0x41, 0xC4, 13, 0, 0},    {7, 0x41, 0xC4, 10, 0, 0},  {8, 0x61, 0xC0, 0, 7, 0},
        {9, 0x42, 0x04, 8, 0, 0},     {10, 0x42, 0x04, 8, 0, 0},  {11, 0x42, 0xC4, 8, 0, 0},
        {12, 0x60, 0xC5, 8, 16, 0},   {13, 0x61, 0xC4, 8, 16, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        auto page = Sensed();
        ApplyWriteParameters(page, *WriteModePreset(r.mode, false, 0, 0), nullptr);
        EXPECT_EQ(page[10], r.b10);
        EXPECT_EQ(page[11], r.b11);
        EXPECT_EQ(page[12], r.dbt);
        EXPECT_EQ(page[13], r.link);
        EXPECT_EQ(page[16], r.format);
    }
    EXPECT_FALSE(WriteModePreset(14, false, 0, 0));
    EXPECT_FALSE(WriteModePreset(-1, false, 0, 0));
}

TEST(WriteParameters, SubHeaderWhenGiven) {
    auto page = Sensed();
    const uint8_t sub[4] = {1, 2, 3, 4};
    // A non-null sub-header is copied into bytes 56 to 59; with nullptr those bytes keep their
    // sensed values, as the mode 7 test checks.
    ApplyWriteParameters(page, *WriteModePreset(0, false, 32, 150), sub);
    EXPECT_EQ((std::array<uint8_t, 4>{page[56], page[57], page[58], page[59]}),
              (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace velkor

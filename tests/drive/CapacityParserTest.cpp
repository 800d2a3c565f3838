/*
 * Tests the field getters over drive answers: disc information, track information, format capacity
 * lists, DVD structure, performance and read capacity. Each answer is built by hand in a vector,
 * with a local big-endian writer, and wrapped in an AnswerView. A getter's result tests false when
 * the field lies beyond the answer's bytes, or when a flag in the answer marks it as absent. The
 * format-capacity cases check which descriptor wins when several are listed.
 */
#include "drive/CapacityParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace velkor {
namespace {

AnswerView View(const std::vector<uint8_t>& bytes) { return AnswerView(bytes.data(), bytes.size()); }

// Indexes the vector directly with no bounds check, so callers keep pos + 3 inside it.
void PutBE32(std::vector<uint8_t>& b, size_t pos, uint32_t v) {
    b[pos] = uint8_t(v >> 24);
    b[pos + 1] = uint8_t(v >> 16);
    b[pos + 2] = uint8_t(v >> 8);
    b[pos + 3] = uint8_t(v);
}

// Each count combines a low byte with a high byte stored further on. Bytes 4 and 9 give 0x0102 =
// 258 sessions, bytes 5 and 10 give first track 3, and bytes 6 and 11 give 0x0104 = 260.
TEST(CapacityParser, DiscInformationFieldsCombineLowAndHighBytes) {
    std::vector<uint8_t> a(34, 0);
    // 0x0E is 1110b: bits 3-2 are 11, and bits 1-0 are 10, which is status 2.
    a[2] = 0x0E;  // last session complete (bits 3-2), disc status 2
    a[4] = 0x02;
    a[9] = 0x01;  // 258 sessions
    a[5] = 0x03;
    a[10] = 0x00;
    a[6] = 0x04;
    a[11] = 0x01;  // last track 260
    EXPECT_EQ(disc_info::SessionCount(View(a)), 258u);
    EXPECT_EQ(disc_info::LastSessionFirstTrack(View(a)), 3u);
    EXPECT_EQ(disc_info::LastSessionLastTrack(View(a)), 260u);
    EXPECT_EQ(disc_info::DiscStatus(View(a)), 2);
    EXPECT_EQ(disc_info::LastSessionComplete(View(a)), true);
    a[2] = 0x09;  // bits 3-2 = 10b: not both set
    EXPECT_EQ(disc_info::LastSessionComplete(View(a)), false);
}

// A ten-byte answer of 0xFF sets every flag inside it, yet each field at byte 10 or later must
// still read as missing.
TEST(CapacityParser, FieldsBeyondAShortAnswerAreMissing) {
    const std::vector<uint8_t> a(10, 0xFF);  // holds byte 6 but not byte 11
    EXPECT_FALSE(disc_info::LastSessionLastTrack(View(a)));
    EXPECT_FALSE(track_info::Size(View(a)));
    EXPECT_FALSE(track_info::NextWritable(View(a)));  // NWA_V set, the address cut off
    // Prefix(8) shortens the view to its first eight bytes, which cuts off the format descriptor's
    // type byte at position 8.
    EXPECT_FALSE(format_capacities::FormattedBlocks(View(a).Prefix(8)));  // no byte 8
    EXPECT_FALSE(dvd_structure::Layer0Size(View(a)));
    EXPECT_FALSE(performance::FirstWriteSpeed(View(a)));
    EXPECT_FALSE(ReadCapacityLastLba(AnswerView()));
}

TEST(CapacityParser, TrackInformation) {
    std::vector<uint8_t> a(36, 0);
    PutBE32(a, 8, 1000);
    PutBE32(a, 12, 0xFFFFFFFF);
    PutBE32(a, 16, 2000);
    PutBE32(a, 24, 3000);
    a[6] = 0x50;  // blank, fixed packet
    a[7] = 0x01;
    const AnswerView v = View(a);
    EXPECT_EQ(track_info::Start(v), 1000u);
    EXPECT_EQ(track_info::NextWritable(v), -1);
    EXPECT_EQ(track_info::FreeBlocks(v), 2000u);
    EXPECT_EQ(track_info::Size(v), 3000u);
    EXPECT_EQ(track_info::Blank(v), true);
    EXPECT_EQ(track_info::FixedPacket(v), true);
    EXPECT_EQ(track_info::NextWritableValid(v), true);
    // Without NWA_V bytes 12-15 hold no address, whatever they read.
    a[7] = 0x00;
    // A zero field and a plausible address of 1000 must both give nothing while NWA_V is clear.
    for (const uint32_t field : {0u, 1000u}) {
        PutBE32(a, 12, field);
        EXPECT_FALSE(track_info::NextWritable(View(a))) << field;
    }
}

// Header, current descriptor, then further descriptors of (blocks, format type).
std::vector<uint8_t> FormatList(uint32_t current, uint8_t currentType,
                                std::vector<std::pair<uint32_t, uint8_t>> more) {
    // The answer is a four-byte header followed by eight bytes per descriptor, and byte 3 holds
    // the list length in bytes. For example, two further descriptors give 4 + 24 = 28 bytes, with
    // a[3] = 24.
    std::vector<uint8_t> a(4 + 8 * (1 + more.size()), 0);
    a[3] = uint8_t(8 * (1 + more.size()));
    PutBE32(a, 4, current);
    // The current descriptor's type byte is stored as given. Further descriptors shift the format
    // type left by 2 into bits 7-2 of their byte 8.
    a[8] = currentType;
    for (size_t i = 0; i < more.size(); ++i) {
        PutBE32(a, 4 + 8 * (i + 1), more[i].first);
        a[8 + 8 * (i + 1)] = uint8_t(more[i].second << 2);
    }
    return a;
}

// Among the further descriptors, type 10h wins over 15h, 15h over 26h, and 26h over 00h. A current
// type of 0x01 returns the current capacity whatever is listed, and so does a list that holds none
// of these types.
TEST(CapacityParser, FormattedCapacityPrefersTheListedFormatTypes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> answer;
        uint32_t expected;
    } cases[] = {
        {"unformatted media gives the current capacity", FormatList(295264, 0x01, {{2000, 0x10}}), 295264},
        {"10h before 15h", FormatList(100, 0x02, {{1500, 0x15}, {1000, 0x10}}), 1000},
        {"10h whatever the order", FormatList(100, 0x02, {{1000, 0x10}, {1500, 0x15}}), 1000},
        {"15h before 26h and 00h", FormatList(100, 0x02, {{7, 0x00}, {8, 0x26}, {9, 0x15}}), 9},
        {"26h before 00h", FormatList(100, 0x02, {{7, 0x00}, {8, 0x26}}), 8},
        {"none listed gives the current one", FormatList(100, 0x02, {{5, 0x20}}), 100},
        {"current only", FormatList(100, 0x02, {}), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_capacities::FormattedBlocks(View(c.answer)), c.expected);
    }
}

TEST(CapacityParser, FormatListLongerThanTheAnswerIsSearchedOnlyWhereItExists) {
    auto a = FormatList(100, 0x02, {{5, 0x20}, {1000, 0x10}});
    // 0xF8 is 248 bytes, or 31 descriptors of eight bytes each.
    a[3] = 0xF8;  // announces 31 descriptors
    // After the cut the answer holds 24 bytes. The 10h descriptor at bytes 20-27 is incomplete, so
    // only the 20h descriptor counts and the result falls back to the current 100. Announced must
    // shrink to the real 24 bytes.
    a.resize(a.size() - 4);  // the last descriptor is cut in half
    EXPECT_EQ(format_capacities::FormattedBlocks(View(a)), 100u);
    EXPECT_EQ(format_capacities::Announced(View(a)).Size(), a.size());
}

// Layer0Size is the end of layer 0 minus the start, plus 1. DataAreaSpan is the end of the data
// area minus the start, without the +1. The start sector sits in bytes 9-11.
TEST(CapacityParser, DvdStructureSizesNeverWrap) {
    std::vector<uint8_t> a(20, 0);
    PutBE32(a, 8, 0x030000);
    PutBE32(a, 16, 0x1FA5FF);  // end of layer 0
    a[9] = 0x03;
    a[13] = 0x24;  // end of the data area 0x240000 (bytes 13-15)
    a[14] = 0x00;
    a[15] = 0x00;
    EXPECT_EQ(dvd_structure::Layer0Size(View(a)), 0x1FA5FFu - 0x030000u + 1);
    EXPECT_EQ(dvd_structure::DataAreaSpan(View(a)), 0x240000u - 0x030000u);

    // Both ends now lie below the start of 0x030000. Unsigned subtraction would wrap to a huge
    // size, so both getters must report nothing instead.
    PutBE32(a, 16, 0x020000);  // layer 0 ends before the data area starts
    a[13] = 0x01;
    EXPECT_FALSE(dvd_structure::Layer0Size(View(a)));
    EXPECT_FALSE(dvd_structure::DataAreaSpan(View(a)));
}

// Bytes 16-19 and 20-23 hold the first descriptor's read speed and write speed.
TEST(CapacityParser, FirstWriteSpeedDescriptor) {
    std::vector<uint8_t> a(24, 0);
    PutBE32(a, 16, 11080);
    PutBE32(a, 20, 5540);
    EXPECT_EQ(performance::FirstReadSpeed(View(a)), 11080u);
    EXPECT_EQ(performance::FirstWriteSpeed(View(a)), 5540u);
}

}  // namespace
}  // namespace velkor

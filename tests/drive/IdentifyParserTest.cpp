/*
 * Checks the parsers that turn raw drive answers into disc and drive type codes, lead-in and
 * lead-out times, and DVD+ ids. Each test builds answer bytes in a vector, wraps them with View,
 * and compares the decoded value with a number worked out by hand. Answers that are cut short, or
 * that announce more than they hold, are fed in next to the full ones. They show that every parser
 * reads only bytes the answer actually contains. Lookup tables are checked pair by pair, with the
 * input streamed into the failure message.
 */
#include "drive/IdentifyParser.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace velkor {
namespace {

// Wraps a vector's bytes and size in the parsers' view type. A braced list passed here, as in
// View({0, 0, 0}), creates a temporary vector that lives until the end of the full expression
// using the view.
AnswerView View(const std::vector<uint8_t>& bytes) { return AnswerView(bytes.data(), bytes.size()); }

// Book-type nibbles that are not listed, such as 4, 8, 11 and 15, fall back to code 1. The 0x10008
// profile gives no type, so the whole 32-bit value is compared and not just its low 16 bits. For
// the ATIP byte only bits 3 to 6 count: 0xBF maps like 0x38, and the later 0xC8 maps like 0x48.
TEST(IdentifyParser, BookTypesProfilesAndAtipMapToDiscTypes) {
    const std::pair<uint8_t, uint8_t> books[] = {{0, 15}, {1, 16}, {2, 17}, {3, 18}, {9, 19}, {10, 20},
                                                 {14, 21}, {4, 1}, {8, 1}, {11, 1}, {15, 1}};
    for (auto [nibble, code] : books) EXPECT_EQ(DiscTypeFromBookType(nibble), code) << int(nibble);

    const std::pair<uint32_t, int> profiles[] = {{0x08, 2}, {0x09, 5}, {0x0A, 11}, {0x10, 15}, {0x11, 17},
                                                 {0x12, 16}, {0x13, 18}, {0x14, 18}, {0x1A, 19}, {0x1B, 20},
                                                 {0x2B, 21}, {0x00, -1}, {0x02, -1}, {0x15, -1}, {0x40, -1},
                                                 {0x10008, -1}};
    for (auto [profile, code] : profiles) {
        const auto got = DiscTypeFromProfile(profile);
        // An empty result is written as -1 so that the table can hold "no type" next to real
        // codes.
        EXPECT_EQ(got ? int(*got) : -1, code) << std::hex << profile;
    }

    const std::pair<uint8_t, uint8_t> atips[] = {{0x00, 3}, {0x08, 4}, {0x10, 5}, {0x38, 10}, {0x40, 11}, {0x48, 12},
                                                 {0x50, 13}, {0x58, 14}, {0x60, 1}, {0x78, 1}, {0xBF, 10}};
    for (auto [byte6, code] : atips) EXPECT_EQ(DiscTypeFromAtip(byte6), code) << std::hex << int(byte6);
}

TEST(IdentifyParser, DiscTypesFromDvdRomOnAreTheDvdFamily) {
    // Samples codes on both sides of the boundary: 0 to 14 are not in the DVD family, and 15 and
    // above are.
    for (int code : {0, 1, 2, 3, 11, 14}) EXPECT_FALSE(disc_type::IsDvd(code)) << code;
    for (int code : {15, 16, 19, 21}) EXPECT_TRUE(disc_type::IsDvd(code)) << code;
}

// The list is an 8-byte header followed by feature 0. Bytes 0 to 3 give the data length, and bytes
// 6 and 7 give the current profile. The feature header takes bytes 8 to 11, with byte 11 as its
// additional length. The 4-byte profile descriptors start at byte 12.
TEST(IdentifyParser, ProfileListSumGivesTheDriveType) {
    const std::pair<uint32_t, uint8_t> sums[] = {{0, 4}, {1, 5}, {2, 8}, {3, 10}, {4, 6}, {5, 4}, {8, 4},
                                                 {11, 4}, {12, 9}, {13, 4}, {14, 4}, {15, 11}};
    for (auto [sum, code] : sums) EXPECT_EQ(DriveTypeFromProfileSum(sum), code) << sum;

    // Feature 0 with four descriptors 11h, 13h, 1Ah, 1Bh (additional length 16).
    std::vector<uint8_t> list = {0, 0, 0, 28, 0, 0, 0, 0x1A, 0, 0, 3, 16,
                                 0, 0x11, 1, 0, 0, 0x13, 0, 0, 0, 0x1A, 0, 0, 0, 0x1B, 0, 0};
    // All four descriptors together sum to 15, which the table above maps to drive type 11.
    EXPECT_EQ(configuration::ProfileSum(View(list)), 15u);
    EXPECT_EQ(configuration::CurrentProfile(View(list)), 0x1Au);
    // Cut inside the third descriptor: only what the answer holds counts.
    list.resize(21);
    // With 21 bytes, the descriptors at bytes 12 and 16 are whole. The third one starts at byte 20
    // and lacks byte 21, so only the first two count, giving 3.
    EXPECT_EQ(configuration::ProfileSum(View(list)), 3u);
    // A length byte far beyond the answer stops at its end.
    list[11] = 0xFC;
    // An additional length of 252 would reach far past the 21 bytes, so the walk is bounded by the
    // answer's size.
    EXPECT_EQ(configuration::ProfileSum(View(list)), 3u);
    // Three bytes do not even hold the header, so the sum is 0.
    EXPECT_EQ(configuration::ProfileSum(View({0, 0, 0})), 0u);
}

// The lead-in comes from bytes 8 to 10 as minute*10000 + second*100 + frame, so 97, 26, 50 gives
// 972650. The lead-out comes from bytes 12 to 14, so 79, 59, 74 gives 795974.
TEST(IdentifyParser, AtipTimesNeedTheirDescriptor) {
    std::vector<uint8_t> atip = {0, 22, 0, 0, 0x80, 0, 0x48, 0x80, 97, 26, 50, 0, 79, 59, 74, 0};
    const auto times = atip::MsfTimes(View(atip));
    ASSERT_TRUE(times);
    EXPECT_EQ(times->LeadIn, 972650u);
    EXPECT_EQ(times->LeadOut, 795974u);
    // The bare header (data length 2) and an answer cut before the lead-out hold no times.
    EXPECT_FALSE(atip::MsfTimes(View({0, 2, 0, 0})));
    // Fourteen bytes lose byte 14, the lead-out frame, so there are no times at all.
    atip.resize(14);
    EXPECT_FALSE(atip::MsfTimes(View(atip)));

    // Disc information holds the lead-in at bytes 17 to 19, so 97, 15, 10 gives 971510. It holds
    // the lead-out at bytes 21 to 23, so 79, 59, 71 gives 795971.
    std::vector<uint8_t> info(34, 0);
    info[17] = 97, info[18] = 15, info[19] = 10, info[21] = 79, info[22] = 59, info[23] = 71;
    const auto fromInfo = disc_info_times::Times(View(info));
    ASSERT_TRUE(fromInfo);
    EXPECT_EQ(fromInfo->LeadIn, 971510u);
    EXPECT_EQ(fromInfo->LeadOut, 795971u);
    // Twenty-three bytes end just before byte 23, the lead-out frame.
    info.resize(23);
    EXPECT_FALSE(disc_info_times::Times(View(info)));
}

// The cases show what Checked demands. Bit 7 must be set in byte 4 (0xD5 passes, 0x55 fails) and
// in byte 6 (0xC8 passes, 0x48 fails). The lead-in minute must be 90 to 99. The lead-out bytes
// must lie inside both the received answer and the length in bytes 0 to 1. A data length of 12
// ends the answer at byte 14, one byte short.
TEST(IdentifyParser, AnAnswerThatCannotBeAnAtipReadsAsNone) {
    // A CD-RW's ATIP as drives send it: the header and the 24-byte descriptor.
    const std::vector<uint8_t> atip = {0, 26, 0, 0, 0xD5, 0x40, 0xC8, 0x80, 97, 26, 50, 0, 79, 59, 74, 0,
                                       0,  0, 0, 0, 0,    0,    0,    0,    0,  0,  0,  0};
    const auto with = [&](size_t pos, uint8_t value) {
        std::vector<uint8_t> a = atip;
        a[pos] = value;
        return a;
    };
    const auto cut = [&](size_t n) { return std::vector<uint8_t>(atip.begin(), atip.begin() + n); };
    struct Case {
        const char* name;
        std::vector<uint8_t> answer;
        bool atip;
    } const cases[] = {
        {"an ATIP", atip, true},
        {"cut after the lead-out start", cut(15), true},
        {"lead-in at minute 90", with(8, 90), true},
        {"lead-in at minute 99", with(8, 99), true},
        // QEMU's ATAPI drive reads the format from byte 9 and answers with the table of contents.
        {"a table of contents", {0, 0x12, 1, 1, 0, 0x14, 1, 0, 0, 0, 0, 0, 0, 0x16, 0xAA, 0, 0, 2, 0x59, 0x59}, false},
        {"the bare header", {0, 2, 0, 0}, false},
        {"byte 4 without its fixed bit", with(4, 0x55), false},
        {"byte 6 without its fixed bit", with(6, 0x48), false},
        {"lead-in at minute 89", with(8, 89), false},
        {"lead-in at minute 100", with(8, 100), false},
        {"no lead-in time (FF)", with(8, 0xFF), false},
        {"cut inside the lead-out start", cut(14), false},
        {"a length that ends before the lead-out start", with(1, 12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rejected answer must empty both DiscTypeByte and MsfTimes, so that no caller can read
        // a type or a time from it.
        const AnswerView checked = atip::Checked(View(c.answer));
        EXPECT_EQ(atip::DiscTypeByte(checked).has_value(), c.atip);
        EXPECT_EQ(atip::MsfTimes(checked).has_value(), c.atip);
    }
    // Byte 6 of the full ATIP is 0xC8, which maps to 12 like 0x48, because its top bit is ignored.
    EXPECT_EQ(DiscTypeFromAtip(*atip::DiscTypeByte(atip::Checked(View(atip)))), 12);
}

// The decimal digits are grouped in pairs from the left, with at most three groups. 12345 becomes
// "12:34:5", 0 leaves two empty groups, and 2575755 keeps only its first six digits.
TEST(IdentifyParser, AtipTimeTextGroupsDigitsFromTheLeft) {
    EXPECT_EQ(AtipTimeText(972650), "97:26:50");
    EXPECT_EQ(AtipTimeText(0), "0::");
    EXPECT_EQ(AtipTimeText(12345), "12:34:5");
    EXPECT_EQ(AtipTimeText(AtipTimeValue(255, 255, 255)), "25:75:75");
}

TEST(IdentifyParser, AnnouncedLengthsBoundTheAnswer) {
    // INQUIRY announcing 31 more bytes ends at 36 even when 96 came.
    std::vector<uint8_t> inq(96, 'x');
    // Byte 4 counts the bytes after the first 5, so 31 ends the answer at 36. The 3-byte answer,
    // too short to hold byte 4, stays at 3.
    inq[4] = 31;
    EXPECT_EQ(inquiry::Announced(View(inq)).Size(), 36u);
    EXPECT_EQ(inquiry::Announced(View({0, 0, 0})).Size(), 3u);
    // Capabilities: bytes 0-1 count what follows them.
    std::vector<uint8_t> caps(42, 0xFF);
    // Bytes 0 and 1 give 8, so the page ends at 10 bytes. The DVD-read bit, though set in the 0xFF
    // bytes beyond, then lies outside and does not read as true. A length of 40 covers all 42
    // bytes.
    caps[0] = 0, caps[1] = 8;
    EXPECT_FALSE(capabilities::ReadsDvd(capabilities::Announced(View(caps))));
    caps[1] = 40;
    EXPECT_EQ(capabilities::ReadsDvd(capabilities::Announced(View(caps))), true);
    // GET CONFIGURATION with a huge length stays inside what came.
    std::vector<uint8_t> conf = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x10};
    EXPECT_EQ(configuration::Announced(View(conf)).Size(), 8u);
}

TEST(IdentifyParser, PhysicalFormatFields) {
    std::vector<uint8_t> pf(20, 0);
    // The book type is the high nibble of byte 4 (0xE1 gives 14). Bits 5 and 6 of byte 6 hold the
    // layer count minus one: 0x21 gives 2 and 0x60 gives 4. Byte 9 is the high byte of the data
    // area start.
    pf[4] = 0xE1, pf[6] = 0x21, pf[9] = 3;
    EXPECT_EQ(physical_format::BookType(View(pf)), 14);
    EXPECT_EQ(physical_format::LayerCount(View(pf)), 2);
    EXPECT_EQ(physical_format::DataAreaStartHigh(View(pf)), 3);
    pf[6] = 0x60;
    EXPECT_EQ(physical_format::LayerCount(View(pf)), 4);
    // Nine bytes end before byte 9, so there is no start value.
    pf.resize(9);
    EXPECT_FALSE(physical_format::DataAreaStartHigh(View(pf)));

    // The DVD+ ids, byte for byte: NULs inside and the revision kept; an answer that ends
    // before the revision holds none.
    pf.assign(35, 0);
    const std::string ids = std::string("MCC\0\0\0\0\0", 8) + "004" + "\x02";
    std::copy(ids.begin(), ids.end(), pf.begin() + 23);
    const auto plus = physical_format::PlusIds(View(pf));
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->Maker, (std::array<uint8_t, 8>{'M', 'C', 'C', 0, 0, 0, 0, 0}));
    EXPECT_EQ(plus->Type, (std::array<uint8_t, 3>{'0', '0', '4'}));
    EXPECT_EQ(plus->Revision, 2);
    // Thirty-four bytes lack the revision at byte 34, so no ids are returned.
    pf.resize(34);
    EXPECT_FALSE(physical_format::PlusIds(View(pf)));
}

}  // namespace
}  // namespace velkor

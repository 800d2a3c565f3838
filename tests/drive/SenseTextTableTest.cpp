/*
 * Checks the sense-text lookup. FormatSense writes key, ASC and ASCQ as six uppercase hex digits,
 * then a space and the table's text, and leaves the text empty when no row matches the exact
 * triple. The table test checks the table's size, its first and last rows and that no key repeats.
 * It also checks that each row with a concrete code is found again through FindSenseText. The last
 * test covers the predicates that compare a stored SenseCode.
 */
#include "drive/SenseCode.h"
#include "drive/SenseTextTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velkor {
namespace {

struct SenseCase {
    uint8_t key, asc, ascq;
    const char* expected;
};

TEST(SenseText, FormatsDigitsBlankAndText) {
    // Matching uses all three bytes: 02 28 00 finds nothing although 06 28 00 has a row.
    const SenseCase cases[] = {
        {0x00, 0x00, 0x00, "000000 NO ADDITIONAL SENSE INFORMATION"},
        {0x02, 0x04, 0x01, "020401 LOGICAL UNIT IS IN PROCESS OF BECOMING READY"},
        {0x02, 0x3A, 0x00, "023A00 MEDIUM NOT PRESENT"},
        {0x06, 0x28, 0x00, "062800 NOT READY TO READY CHANGE, MEDIUM MAY HAVE CHANGED"},
        {0x03, 0x09, 0x00, "030900 MEDIUM ERROR - TRACK FOLLOWING ERROR"},
        {0x04, 0x09, 0x00, "040900 TRACK FOLLOWING ERROR"},
        {0x01, 0x73, 0x06, "017306 PROGRAM MEMORY AREA/RMA IS (almost) FULL"},
        {0x06, 0x5E, 0x04, "065E04 STANDBY CONDITION ACTIVATED BY COMMAND  5F 00 Reserved"},
        {0x01, 0x5D, 0xFF, "015DFF FAILURE PREDICTION THRESHOLD EXCEEDED (FALSE)"},
        // Rows in the standard's words.
        {0x05, 0x2C, 0x05, "052C05 ILLEGAL POWER CONDITION REQUEST"},
        {0x04, 0x69, 0x02, "046902 PARITY/DATA MISMATCH"},
        // A pair listed under another sense key has no row under this one.
        {0x02, 0x28, 0x00, "022800 "},
        {0x05, 0xFF, 0x00, "05FF00 "},
        // An unlisted ASCQ; the "NN" rows never match a real sense.
        {0x03, 0x70, 0x05, "037005 "},
        {0x04, 0x40, 0x80, "044080 "},
        {0xAB, 0xCD, 0xEF, "ABCDEF "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatSense(c.key, c.asc, c.ascq), c.expected);
    }
}

TEST(SenseText, TableHas333DistinctRowsFromNoSenseToAlmostFullRma) {
    const auto table = SenseTextTable();
    ASSERT_EQ(table.size(), 333u);
    EXPECT_EQ(table.front().Key, "000000");
    EXPECT_EQ(table.back().Key, "017306");
    std::set<std::string_view> keys;
    // std::set::insert returns false as its second value for a key already present, which marks a
    // duplicate row.
    for (const auto& row : table) EXPECT_TRUE(keys.insert(row.Key).second) << row.Key;
    // Every row but the "NN" ones is found by its own code.
    for (const auto& row : table) {
        // Keys ending in NN have no hex ASCQ to parse and no real sense matches them, so they are
        // skipped.
        if (row.Key.ends_with("NN")) continue;
        // Parses the two hex characters at offset 2*i: for "062800", byte(1) reads "28" and gives
        // 0x28.
        const auto byte = [&](int i) {
            return static_cast<uint8_t>(std::stoi(std::string(row.Key.substr(2 * i, 2)), nullptr, 16));
        };
        EXPECT_EQ(FindSenseText(byte(0), byte(1), byte(2)), row.Text) << row.Key;
    }
}

TEST(SensePredicates, CompareTheLastSense) {
    const SenseCode sense{0x02, 0x04, 0x08};
    EXPECT_TRUE(SenseIs(sense, 0x02, 0x04, 0x08));
    EXPECT_FALSE(SenseIs(sense, 0x02, 0x04, 0x07));
    EXPECT_TRUE(SenseKeyAscIs(sense, 0x02, 0x04));
    EXPECT_FALSE(SenseKeyAscIs(sense, 0x05, 0x04));
    EXPECT_TRUE(SenseKeyIs(sense, 0x02));
    EXPECT_FALSE(SenseKeyIs(sense, 0x03));
    EXPECT_EQ(GetSenseCode(SenseCode{0x05, 0x24, 0x00}), "052400");
    EXPECT_EQ(GetSenseText(SenseCode{}), "000000 NO ADDITIONAL SENSE INFORMATION");
}

}  // namespace
}  // namespace velkor

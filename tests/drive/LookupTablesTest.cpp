/*
 * Checks the name and maker lookup tables. Drive and disc type names must come back padded to a
 * fixed width, and out-of-range codes must fall back to the UNKNOWN entry instead of reading past
 * the table. CD-R makers are found by the range that holds an ATIP lead-in value, DVD makers by
 * searching the disc id as a substring, and flash chips by a pair of ids. Each table's row count
 * is also asserted, so that any added or removed row shows up.
 */
#include "drive/CdrMakerTable.h"
#include "drive/DiscTypeNames.h"
#include "drive/DriveTypeNames.h"
#include "drive/DvdMakerTable.h"
#include "drive/FlashChipTable.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor {
namespace {

// Drive type names are 9 characters wide and disc type names 21. Both 12 and 255 sit past the
// drive table and get its UNKNOWN name.
TEST(TypeNames, PaddedNamesAtTheEndsOfTheirRanges) {
    struct Case {
        const char* actual;
        const char* expected;
    };
    const Case cases[] = {
        {DriveTypeName(0), "UNKNOWN  "},
        {DriveTypeName(9), "DVD+R/+RW"},
        {DriveTypeName(11), "DVD DUAL "},
        {DriveTypeName(12), "UNKNOWN  "},  // outside the table: never read past it
        {DriveTypeName(255), "UNKNOWN  "},
        {DiscTypeName(0), "NO MEDIA             "},
        {DiscTypeName(3), "CDR                  "},
        {DiscTypeName(4), "CDR                  "},
        {DiscTypeName(13), "ULTRA SPEED CD-RW 24X"},
        {DiscTypeName(21), "DVD+R DL             "},
        {DiscTypeName(22), "UNKNOWN              "},
        {DiscTypeName(99), "UNKNOWN              "},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.actual, c.expected);
}

TEST(CdrMakerTable, RangeSearchEndsAtTheSentinel) {
    struct Case {
        uint32_t start;
        const char* expected;
    };
    // 964310 is the first value of the first range, and 964309 lies just below it. 972650 to
    // 972659 form a Lead Data range inside CMC values, with 972660 back in CMC. 995973 is the last
    // value covered, and 995974 and above find no maker.
    const Case cases[] = {
        {0, "Unknown Manufacturer"},
        {964309, "Unknown Manufacturer"},
        {964310, "CMC Magnetics Corporation"},
        {972650, "Lead Data Inc."},
        {972655, "Lead Data Inc."},
        {972659, "Lead Data Inc."},
        {972660, "CMC Magnetics Corporation"},
        {972439, "Ramedia"},
        {975150, "Hile Optical Disc Technology Corp."},
        {995973, "Hile Optical Disc Technology Corp."},
        {995974, "Unknown Manufacturer"},
        {0xFFFFFFFF, "Unknown Manufacturer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_STREQ(FindCDRManufacturer(c.start), c.expected);
    }
    ASSERT_EQ(CdrMakerTable().size(), 129u);
}

TEST(DvdMakerTable, SubstringSearchOnTheUpperCasedId) {
    struct Case {
        std::string id;
        const char* containedIn;     // DVD-R/-RW search
        const char* exactOrContained;  // DVD+R/+RW search
    };
    // The id is upper-cased before the search, so "ricohjpn" and "mei" match. When several entries
    // occur in one id, the entry earlier in the table wins. An id cut at a NUL is searched only up
    // to it, so "XX\0MCC" finds nothing. An empty id finds nothing.
    const Case cases[] = {
        {"RICOHJPN", "Ricoh Company Limited", "Ricoh Company Limited"},
        {"ricohjpn", "Ricoh Company Limited", "Ricoh Company Limited"},
        {"MCC 01RG20  ", "Mitsubishi Chemical Corporation", "Mitsubishi Chemical Corporation"},
        // Table order decides: "CMC" is listed before "MAM" and "TDK".
        {"xCMCTDK", "CMC Magnetics Corporation", "CMC Magnetics Corporation"},
        {"TTG", "TDK Corporation", "TDK Corporation"},
        {"mei", "Panasonic", "Panasonic"},
        // The id ends at its first NUL.
        {std::string("XX\0MCC", 6), nullptr, nullptr},
        {std::string("MXL\0\0\0\0\0", 8), "Maxell", "Maxell"},
        {"", nullptr, nullptr},
        {"NOBODY", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(FindDvdMakerContainedIn(c.id), c.containedIn);
        EXPECT_STREQ(FindDvdMakerExactOrContainedIn(c.id), c.exactOrContained);
    }
    ASSERT_EQ(DvdMakerTable().size(), 48u);
}

// A row matches only when both ids match it, so swapping 0x7F and 0xAF finds none. 0xFF, 0xFF has
// its own row naming an unknown flash part, which is a different result from the nullptr returned
// when no row matches.
TEST(FlashChipTable, FirstRowWithBothIds) {
    EXPECT_STREQ(FindFlashChip(0x7F, 0xAF), "IMT(IM29F004T)(+5.0V)");
    EXPECT_STREQ(FindFlashChip(0xFF, 0xFF), "Unknown Flash Memory");
    EXPECT_STREQ(FindFlashChip(0x00, 0x01), "SST(SST25VF040)(Serial)");
    EXPECT_STREQ(FindFlashChip(0xDA, 0xC8), "WINBOND(W29C512A/W29EE512)");
    EXPECT_EQ(FindFlashChip(0x12, 0x34), nullptr);
    EXPECT_EQ(FindFlashChip(0xAF, 0x7F), nullptr);
    ASSERT_EQ(FlashChipTable().size(), 87u);
}

}  // namespace
}  // namespace velkor

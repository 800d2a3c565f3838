/*
 * Tests for the settings container: how it matches keys and value names, and how it turns to text
 * and back. Keys match without regard to case or to backslashes at either end. A key also counts
 * as present when it lies on the path of a stored key. Any bytes survive a round trip through the
 * text form. When parsing, a damaged or unfinished line loses only itself, but text without this
 * version's header is refused whole.
 */
#include "platform/SettingsData.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

// Builds a String value from the raw bytes of the text, embedded NULs included, because the
// iterator range spans the full size.
SettingsValue Str(const std::string& name, const std::string& bytes) {
    return {name, SettingsType::String, {bytes.begin(), bytes.end()}};
}

TEST(SettingsData, KeysIgnoreOuterBackslashesAndCase) {
    SettingsData d;
    d.Set("SOFTWARE\\Velkor\\", Str("LanguageFile", "a.ini"));
    // A leading backslash, lowercase letters and a doubled trailing backslash all reach the key
    // set above.
    for (const char* key : {"\\SOFTWARE\\Velkor", "software\\velkor", "SOFTWARE\\Velkor\\\\"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(d.HasKey(key));
        ASSERT_NE(d.Find(key, "languagefile"), nullptr);
    }
    // Only whole backslash-separated parts of a stored key count, so "SOFT" fails and the empty
    // key passes.
    EXPECT_TRUE(d.HasKey("SOFTWARE"));  // on the path of a key
    EXPECT_TRUE(d.HasKey(""));
    EXPECT_FALSE(d.HasKey("SOFT"));
    EXPECT_FALSE(d.HasKey("SOFTWARE\\Velkor\\Sub"));
    // Find needs the exact key, not one of its ancestors.
    EXPECT_EQ(d.Find("SOFTWARE", "LanguageFile"), nullptr);
}

TEST(SettingsData, AnyBytesSurviveTheTextForm) {
    SettingsData d;
    const char raw[] = "tab\there\nnew line\r%25 100% \0\x7F\xFF\xC3\xA9 end ";
    // Subtracting one drops only the literal's terminating NUL, so the embedded NUL and every byte
    // after it stay in the value.
    const std::string awkward(raw, sizeof raw - 1);
    d.Set("SOFTWARE\\Velkor", Str("Name with\ttab %", awkward));
    d.Set("SOFTWARE\\Velkor", Str("", ""));
    d.Set("SOFTWARE\\Velkor", {"LAST_DRIVE", SettingsType::Dword, {1, 0, 0, 0}});
    // A key without values must still survive the round trip.
    d.AddKey("Empty\\Key");

    const auto back = SettingsData::Parse(d.Serialise());
    ASSERT_TRUE(back);
    const SettingsValue* v = back->Find("SOFTWARE\\Velkor", "name with\ttab %");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Name, "Name with\ttab %");
    EXPECT_EQ(std::string(v->Data.begin(), v->Data.end()), awkward);
    ASSERT_NE(back->Find("SOFTWARE\\Velkor", ""), nullptr);
    EXPECT_TRUE(back->Find("SOFTWARE\\Velkor", "")->Data.empty());
    EXPECT_EQ(back->Find("SOFTWARE\\Velkor", "LAST_DRIVE")->Type, SettingsType::Dword);
    EXPECT_TRUE(back->HasKey("empty\\key"));
    // Re-serialising the parsed data gives identical text, so the text form is stable.
    EXPECT_EQ(back->Serialise(), d.Serialise());
}

TEST(SettingsData, DamagedLinesCostOnlyThemselves) {
    const char* damaged[] = {
        "V\tSOFTWARE\\Velkor\tBad\tsz\t%G1",        // not a hex escape
        "V\tSOFTWARE\\Velkor\tBad\tsz\tab%4",       // cut escape
        "V\tSOFTWARE\\Velkor\tBad\tbinary\tab",     // unknown type
        "V\tSOFTWARE\\Velkor\tBad\tsz",             // missing field
        "V\tSOFTWARE\\Velkor\tBad\tsz\tab\textra",  // one field too many
        "X\twhat",
        "V\tSOFTWARE\\Velkor\tBad\tsz\ta\x01",      // raw control byte
        "",
        "V\tSOFTWARE\\Velkor\tBa",                  // cut short by hand
    };
    // Each damaged line sits between two good values, and the last one ends in CRLF, so a CR
    // before the newline is accepted.
    for (const char* line : damaged) {
        SCOPED_TRACE(line);
        const std::string text = std::string("VelkorRegistry\t1\n") +
                                 "V\tSOFTWARE\\Velkor\tA\tsz\tone\n" + line + "\n" +
                                 "V\tSOFTWARE\\Velkor\tB\tdword\t%02%00%00%00\r\n";
        const auto d = SettingsData::Parse(text);
        ASSERT_TRUE(d);
        EXPECT_NE(d->Find("SOFTWARE\\Velkor", "A"), nullptr);
        ASSERT_NE(d->Find("SOFTWARE\\Velkor", "B"), nullptr);
        EXPECT_EQ(d->Find("SOFTWARE\\Velkor", "B")->Data, (std::vector<uint8_t>{2, 0, 0, 0}));
        EXPECT_EQ(d->Find("SOFTWARE\\Velkor", "Bad"), nullptr);
    }
}

TEST(SettingsData, OnlyTextWithThisVersionsHeaderIsRead) {
    for (const char* text : {"VelkorRegistry\t2\nV\tK\tA\tsz\tx\n", "V\tK\tA\tsz\tx\n",
                             "VelkorRegistry\nV\tK\tA\tsz\tx\n", " VelkorRegistry\t1\n", "[Settings]\nA=x\n"})
        EXPECT_FALSE(SettingsData::Parse(text)) << text;
    // Empty text, and a header without its newline, both parse as empty data.
    EXPECT_TRUE(SettingsData::Parse(""));
    EXPECT_TRUE(SettingsData::Parse("VelkorRegistry\t1"));
}

TEST(SettingsData, ALastLineWithoutItsEndIsNotAValue) {
    const auto d = SettingsData::Parse("VelkorRegistry\t1\nV\tK\tA\tsz\tfull\nV\tK\tB\tsz\tcut");
    ASSERT_TRUE(d);
    EXPECT_NE(d->Find("K", "A"), nullptr);
    EXPECT_EQ(d->Find("K", "B"), nullptr);
}

TEST(SettingsData, LaterLineOfTheSameValueWins) {
    // The second line differs in case in both key and name, so it replaces the data while the
    // first spelling of the name is kept.
    const auto d = SettingsData::Parse("VelkorRegistry\t1\nV\tK\tName\tsz\told\nV\tk\tNAME\tsz\tnew\n");
    ASSERT_TRUE(d);
    const SettingsValue* v = d->Find("K", "name");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Name, "Name");
    EXPECT_EQ(std::string(v->Data.begin(), v->Data.end()), "new");
}

}  // namespace
}  // namespace velkor

/*
 * Checks how OSInfo stores and reads named integer and text values through SettingsStore, using a
 * registry that each test gets from ScopedRegistry. StoreRaw writes raw bytes with any type, to
 * show that reading ignores the stored type and goes by size. Up to 4 bytes read as a
 * little-endian integer, and up to 256 bytes read as text. Writes create the store's folder with
 * mode 0700. Keys and value names match without regard to case. The platform flag, the version
 * string and the private temp folder are checked last.
 */
#include "drive/OSInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "drive/RegReadString.h"
#include "platform/SettingsStore.h"
#include "support/ScopedRegistry.h"

namespace velkor {
namespace {

// OSInfo's key "Velkor" is expected to land under this path, so StoreRaw and Stored reach the same
// values that ReadInt and ReadStr read.
constexpr char kKey[] = "SOFTWARE\\Velkor\\";

class OSInfoTest : public ::testing::Test {
protected:
    // Stores raw bytes as another writer might have left them.
    void StoreRaw(const std::string& name, SettingsType type, const std::string& bytes) {
        ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(
            kKey, {name, type, {bytes.begin(), bytes.end()}}));
    }
    // The store is reloaded on every call. It is kept in data_ so that the returned pointer can be
    // used after the call, until the next call replaces data_.
    const SettingsValue* Stored(const std::string& name) {
        data_ = SettingsStore::ForCurrentUser().Load();
        return data_ ? data_->Find(kKey, name) : nullptr;
    }

    test::ScopedRegistry registry_;
    std::optional<SettingsData> data_;
};

struct ReadCase {
    const char* what;
    SettingsType type;
    std::string bytes;
    int asInt;  // -7: the default
    std::string asStr;  // "<default>": the default
};

TEST_F(OSInfoTest, ReadingRulesIgnoreTheStoredType) {
    // "abcd" reads as the integer 0x64636261, first byte lowest. "ab\0c" gives the text "ab",
    // because the text stops at the NUL while the integer uses all four bytes. Five or more bytes
    // give the integer default. Text is read up to 256 bytes, and anything longer reads as
    // missing.
    const ReadCase cases[] = {
        {"4-byte string as a number", SettingsType::String, "abcd", 0x64636261, "abcd"},
        {"3-byte value as low bytes", SettingsType::Dword, "\x01\x02\x03", 0x030201, "\x01\x02\x03"},
        {"dword 300", SettingsType::Dword, std::string("\x2C\x01\0\0", 4), 300, ",\x01"},
        {"dword all ones", SettingsType::Dword, "\xFF\xFF\xFF\xFF", -1, "\xFF\xFF\xFF\xFF"},
        {"empty string", SettingsType::String, "", 0, ""},
        {"5-byte string", SettingsType::String, "hello", -7, "hello"},
        {"string with a NUL inside", SettingsType::String, std::string("ab\0c", 4), 0x63006261, "ab"},
        {"256 bytes", SettingsType::String, std::string(256, 'x'), -7, std::string(256, 'x')},
        {"257 bytes read as missing", SettingsType::String, std::string(257, 'x'), -7, "<default>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreRaw("Value", c.type, c.bytes);
        EXPECT_EQ(OSInfo::ReadInt("Velkor", "Value", -7), c.asInt);
        EXPECT_EQ(OSInfo::ReadStr("Velkor", "Value", "<default>"), c.asStr);
    }
}

// A missing value leaves QueryInt's output untouched and creates no file. Writing another name
// under the same key does not make SPTI appear, and a different key stays missing.
TEST_F(OSInfoTest, MissingKeyOrValueGivesTheDefault) {
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "SPTI", 5), 5);
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "PI_SUM", "8"), "8");
    int out = 99;
    EXPECT_FALSE(OSInfo::QueryInt("Velkor", "SPTI", &out));
    EXPECT_EQ(out, 99);
    EXPECT_FALSE(std::filesystem::exists(registry_.File()));  // reading creates nothing

    ASSERT_TRUE(OSInfo::WriteInt("Velkor", "Other", 1));
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "SPTI", 5), 5);
    EXPECT_EQ(OSInfo::ReadInt("Elsewhere", "Other", 6), 6);
}

TEST_F(OSInfoTest, WriteIntCreatesTheKeyAndReadsBack) {
    // A negative number reads back unchanged from its 4 Dword bytes. The folder holding the store
    // file must be private, mode 0700.
    ASSERT_TRUE(OSInfo::WriteInt("Velkor", "LAST_DRIVE", -123456));
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "LAST_DRIVE", 0), -123456);
    const SettingsValue* v = Stored("LAST_DRIVE");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Type, SettingsType::Dword);
    EXPECT_EQ(v->Data.size(), 4u);
    struct stat st {};
    ASSERT_EQ(::stat(registry_.File().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(OSInfoTest, WriteStrStoresExactlyTheTextsBytes) {
    // Texts are stored without a terminating NUL: the empty text has zero bytes and "8" has one.
    ASSERT_TRUE(OSInfo::WriteStr("Velkor", "ScanDone_SoundFile", ""));
    const SettingsValue* empty = Stored("ScanDone_SoundFile");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Type, SettingsType::String);
    EXPECT_TRUE(empty->Data.empty());
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "ScanDone_SoundFile", "x"), "");

    ASSERT_TRUE(OSInfo::WriteStr("Velkor", "PI_SUM", "8"));
    EXPECT_EQ(Stored("PI_SUM")->Data, std::vector<uint8_t>{'8'});
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "PI_SUM", "x"), "8");

    // Written as asked, but too long to read back.
    ASSERT_TRUE(OSInfo::WriteStr("Velkor", "Long", std::string(300, 'a')));
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "Long", "def"), "def");
}

TEST_F(OSInfoTest, NamesAndKeysMatchWithoutCase) {
    // The second write finds the value under its other spelling and updates it in place, so only
    // one value exists.
    ASSERT_TRUE(OSInfo::WriteInt("Velkor", "Last_Drive", 3));
    EXPECT_EQ(OSInfo::ReadInt("VELKOR", "LAST_DRIVE", 0), 3);
    ASSERT_TRUE(OSInfo::WriteInt("velkor", "LAST_DRIVE", 4));
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "last_drive", 0), 4);
    EXPECT_EQ(Stored("LAST_DRIVE")->Name, "Last_Drive");  // one value, first spelling kept
}

TEST_F(OSInfoTest, QueryStrAlwaysEndsTheText) {
    // The buffer must hold the text plus its terminating NUL. A 256-byte text fits in
    // kStrBufferSize but not in 256 bytes. Every refusal leaves an empty text in the buffer, and a
    // null buffer is refused.
    std::array<char, OSInfo::kStrBufferSize> out;
    out.fill('X');
    StoreRaw("V", SettingsType::String, "hello");
    ASSERT_TRUE(OSInfo::QueryStr("Velkor", "V", out.data(), out.size()));
    EXPECT_STREQ(out.data(), "hello");

    out.fill('X');
    StoreRaw("V", SettingsType::String, std::string(256, 'y'));
    ASSERT_TRUE(OSInfo::QueryStr("Velkor", "V", out.data(), out.size()));
    EXPECT_EQ(std::strlen(out.data()), 256u);

    out.fill('X');  // does not fit with its end: refused, and the buffer holds an empty text
    ASSERT_FALSE(OSInfo::QueryStr("Velkor", "V", out.data(), 256));
    EXPECT_EQ(out[0], '\0');

    out.fill('X');
    StoreRaw("V", SettingsType::String, std::string(257, 'y'));
    ASSERT_FALSE(OSInfo::QueryStr("Velkor", "V", out.data(), out.size()));
    EXPECT_EQ(out[0], '\0');
    EXPECT_FALSE(OSInfo::QueryStr("Velkor", "V", nullptr, 10));
}

TEST_F(OSInfoTest, WriteFailsWhenTheFolderCannotBeMade) {
    // A plain file where a folder is needed makes folder creation fail. VELKOR_REGISTRY points the
    // store beneath that file, so both writes fail and the read gives its default.
    const auto blocker = registry_.Folder() / "plain-file";
    std::ofstream(blocker) << "x";
    test::ScopedEnv env("VELKOR_REGISTRY", (blocker / "registry").c_str());
    EXPECT_FALSE(OSInfo::WriteInt("Velkor", "SPTI", 1));
    EXPECT_FALSE(OSInfo::WriteStr("Velkor", "PI_SUM", "8"));
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "SPTI", 2), 2);
}

TEST_F(OSInfoTest, RegReadStringSharesTheKeyOfTheValueFunctions) {
    // The key path matches with or without a leading or trailing backslash and in any case. A
    // Dword value gives no text. Unlike ReadStr, RegReadString returns all 300 bytes.
    EXPECT_EQ(RegReadString("\\SOFTWARE\\Velkor", "LanguageFile"), "");
    EXPECT_FALSE(std::filesystem::exists(registry_.File()));  // the key is never created

    ASSERT_TRUE(OSInfo::WriteStr("Velkor", "LanguageFile", "/opt/velkor/Deutsch.ini"));
    EXPECT_EQ(RegReadString("\\SOFTWARE\\Velkor", "LanguageFile"), "/opt/velkor/Deutsch.ini");
    EXPECT_EQ(RegReadString("software\\velkor\\", "languagefile"), "/opt/velkor/Deutsch.ini");
    EXPECT_EQ(RegReadString("\\SOFTWARE\\Velkor", "Missing"), "");
    EXPECT_EQ(RegReadString("\\SOFTWARE\\Other", "LanguageFile"), "");

    ASSERT_TRUE(OSInfo::WriteInt("Velkor", "SPTI", 0x41));
    EXPECT_EQ(RegReadString("\\SOFTWARE\\Velkor", "SPTI"), "");  // a number is no text
    ASSERT_TRUE(OSInfo::WriteStr("Velkor", "Long", std::string(300, 'a')));
    EXPECT_EQ(RegReadString("\\SOFTWARE\\Velkor", "Long"), std::string(300, 'a'));
}

TEST(OSInfo, PlatformIsNtUnlessATestSaysOtherwise) {
    EXPECT_TRUE(OSInfo().IsNT());
    {
        // Only objects constructed while this guard lives report PlatformNT as 0. Once the guard
        // ends, new objects report 1 again.
        ScopedPlatformNT nine(false);
        OSInfo os;
        EXPECT_EQ(os.PlatformNT, 0);
        EXPECT_FALSE(os.IsNT());
    }
    EXPECT_EQ(OSInfo().PlatformNT, 1);
}

TEST(OSInfo, FileVersionIsMajorMinorRelease) {
    // The version must start with "2." and contain exactly two dots, for major, minor and release.
    const std::string v = OSInfo::GetFileVersion();
    EXPECT_EQ(v.rfind("2.", 0), 0u) << v;
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2) << v;
}

TEST(OSInfo, TempDirIsPrivateAndEndsInASlash) {
    // XDG_RUNTIME_DIR is unset so that TMPDIR alone decides the base. lstat checks the path
    // itself, so a symlink would not pass as a directory. The folder must belong to the effective
    // user with mode 0700, and a second call must return the same path.
    test::TempFolder base("/tmp");  // a place whose path no one else can change
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    test::ScopedEnv tmp("TMPDIR", base.Path().c_str());
    const std::string dir = OSInfo::GetTempDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.rfind(base.Path().string() + "/", 0), 0u) << dir;
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(OSInfo::GetTempDir(), dir);  // the same folder every time
}

}  // namespace
}  // namespace velkor

/*
 * Checks how IniFile and IniDocument read and write profile-style text, case by case. Each disk
 * test writes raw bytes into a temporary folder with WriteAll, builds an IniFile on that path, and
 * compares what it returns, or the whole file read back with ReadAll, against exact expected
 * bytes. IniDocument does the same work on bytes held in memory. Refused writes return false,
 * while writes that fail on disk throw IniWriteError, and both leave the file as it was.
 */
#include "lang/IniFile.h"

#include "support/FileSizeLimit.h"
#include "support/QtPrinters.h"
#include "support/ScopedSudoRun.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace velkor {
namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty one give
// the same bytes; tests that must tell them apart check existence separately.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT inside a void helper only returns from the helper, so a failed open marks the test
// failed but the caller still runs on. QFile's WriteOnly truncates, so each call replaces the
// whole file.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// text in UTF-16 of one byte order behind its byte-order mark, as a Windows editor saves "Unicode".
QByteArray Utf16(const QString& text, bool littleEndian) {
    // Iterating a QString yields UTF-16 code units, so a character outside the basic plane comes
    // out as its two surrogates. The mark U+FEFF goes first: FF FE in little-endian order, FE FF
    // in big-endian. For example, 'S' (0x0053) becomes 53 00 little-endian.
    QByteArray out;
    for (QChar c : QChar(0xFEFF) + text) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        out.append(littleEndian ? lo : hi);
        out.append(littleEndian ? hi : lo);
    }
    return out;
}

// A literal's bytes, NULs included.
template <size_t N>
QByteArray Raw(const char (&text)[N]) {
    // N counts the literal's closing NUL, which is dropped. The pointer-only QByteArray
    // constructor would stop at the first embedded NUL. Raw("a\0b") has N = 4 and gives the three
    // bytes a, NUL, b.
    return QByteArray(text, N - 1);
}

struct ReadCase {
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    std::optional<QString> expected;  // nullopt: missing, so the default comes back
};

TEST(IniFile, TrickyFilesReadAsTheProfileFunctionsReadThem) {
    const QString long3000(3000, QChar('x'));
    // A value of 3000 characters must come back cut to 2047.
    const QByteArray long3000File = "[S]\r\nk=" + long3000.toLatin1() + "\r\n";
    // The value is quoted, and the expected 2047 'y' with no quote shows the quotes go before the
    // cut. Cutting first would leave a leading quote and only 2046 'y'.
    const QByteArray quotedLong = "[S]\r\nk=\"" + QByteArray(3000, 'y') + "\"\r\n";
    const ReadCase cases[] = {
        {"plain", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"double quotes removed", "[S]\r\nk=\"quoted\"\r\n", "S", "k", "quoted"},
        {"single quotes removed", "[S]\r\nk='quoted'\r\n", "S", "k", "quoted"},
        {"blanks inside quotes kept", "[S]\r\nk=  \"  padded  \"  \r\n", "S", "k", "  padded  "},
        {"only one pair removed", "[S]\r\nk=\"\"x\"\"\r\n", "S", "k", "\"x\""},
        {"unmatched quotes kept", "[S]\r\nk=\"open'\r\n", "S", "k", "\"open'"},
        {"single quote character kept", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"empty quotes give empty", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
        {"blanks and tabs around key and value", "[S]\r\n \t k \t=\t  v  w \t\r\n", "S", "k", "v  w"},
        {"blanks around the section line", "  [ S ]  \r\nk=v\r\n", "S", "k", "v"},
        {"empty value is present", "[S]\r\nk=\r\n", "S", "k", ""},
        {"line without = is no key", "[S]\r\nk\r\n", "S", "k", std::nullopt},
        {"semicolon is literal", "[S]\r\nk=a;b ; c\r\n", "S", "k", "a;b ; c"},
        {"later = signs are literal", "[S]\r\nk=a=b==c\r\n", "S", "k", "a=b==c"},
        {"no escapes", "[S]\r\nk=C:\\dir\\%TEMP%\\n,x\r\n", "S", "k", "C:\\dir\\%TEMP%\\n,x"},
        {"comment-looking line is a key of its own", "[S]\r\n;k=old\r\nk=new\r\n", "S", "k", "new"},
        {"section matched without case", "[sEcTiOn]\r\nk=v\r\n", "SECTION", "k", "v"},
        {"key matched without case", "[S]\r\nKeY_CaPtIoN=v\r\n", "S", "key_caption", "v"},
        {"first of duplicate keys wins", "[S]\r\nk=first\r\nK=second\r\n", "S", "k", "first"},
        {"first of duplicate sections wins", "[S]\r\nk=first\r\n[s]\r\nk=second\r\n", "S", "k", "first"},
        {"keys of a later duplicate section are not seen", "[S]\r\na=1\r\n[S]\r\nk=v\r\n", "S", "k", std::nullopt},
        {"key of another section not seen", "[A]\r\nk=v\r\n[S]\r\nj=w\r\n", "S", "k", std::nullopt},
        {"key before any section not seen", "k=v\r\n[S]\r\n", "S", "k", std::nullopt},
        {"missing section", "[A]\r\nk=v\r\n", "S", "k", std::nullopt},
        {"LF line ends", "[S]\nk=v\nj=w\n", "S", "j", "w"},
        {"CR line ends", "[S]\rk=v\rj=w\r", "S", "j", "w"},
        {"mixed line ends", "[S]\r\nk=v\nj=w\r\n", "S", "j", "w"},
        {"no line end at the end", "[S]\r\nk=v", "S", "k", "v"},
        {"byte-order mark skipped", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},
        {"UTF-8 text", "[S]\r\nk=Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\r\n", "S", "k", QString::fromUtf8("Grüße €")},
        {"Windows-1252 text", "[S]\r\nk=Gr\xFC\xDF\x65 \x80 \x93q\x94\r\n", "S", "k", QString::fromUtf8("Grüße € “q”")},
        {"Windows-1252 with an unassigned byte", "[S]\r\nk=a\x81z\xE9\r\n", "S", "k", QString::fromUtf8("a\u0081zé")},
        {"3000 characters cut at 2047", long3000File, "S", "k", QString(2047, QChar('x'))},
        {"quotes removed before the cut", quotedLong, "S", "k", QString(2047, QChar('y'))},
        {"empty file", "", "S", "k", std::nullopt},
        // The UTF-8 mark declares the encoding: an invalid byte is replaced, the rest stays UTF-8.
        {"UTF-8 mark and an invalid byte", "\xEF\xBB\xBF[S]\r\nk=Gr\xC3\xBC\xFF\r\n", "S", "k", QString::fromUtf8("Grü\uFFFD")},
        {"UTF-16 little-endian with its mark", Utf16(QString::fromUtf8("[S]\r\nk=Grüße €\r\n"), true), "S", "k",
         QString::fromUtf8("Grüße €")},
        {"UTF-16 big-endian with its mark", Utf16(QString::fromUtf8("[S]\r\nk=Grüße\r\n"), false), "S", "k",
         QString::fromUtf8("Grüße")},
        {"'[' without ']' is a line of the section", "[S]\r\n[broken\r\nk=v\r\n", "S", "k", "v"},
        {"'[' without ']' with '=' is a key", "[S]\r\n[x=1\r\n", "S", "[x", "1"},
        // NUL and ^Z end nothing but what the profile functions end with them: a NUL ends its
        // line's name or value, a ^Z is a blank where blanks are dropped.
        {"NUL ends a value", Raw("[S]\r\nk=ab\0cd\r\nj=w\r\n"), "S", "k", "ab"},
        {"line after a NUL is read", Raw("[S]\r\nk=ab\0cd\r\nj=w\r\n"), "S", "j", "w"},
        {"quotes before a NUL removed", Raw("[S]\r\nk=\"ab\"\0x\"\r\n"), "S", "k", "ab"},
        {"NUL ends a key name", Raw("[S]\r\nke\0y=v\r\nj=w\r\n"), "S", "ke", "v"},
        {"key name cut by a NUL is not the whole name", Raw("[S]\r\nke\0y=v\r\n"), "S", "key",
         std::nullopt},
        {"NUL ends a section name", Raw("[S\0x]\r\nk=v\r\n"), "S", "k", "v"},
        {"section after a NUL line is read", Raw("[A]\r\na=\0\r\n[S]\r\nk=v\r\n"), "S", "k", "v"},
        {"^Z inside a value kept", "[S]\r\nk=a\x1A" "b\r\nj=w\r\n", "S", "k", "a\x1A" "b"},
        {"line after a ^Z is read", "[S]\r\nk=a\x1A" "b\r\nj=w\r\n", "S", "j", "w"},
        {"^Z at the end of a value dropped", "[S]\r\nk=v\x1A\r\nj=w\r\n", "S", "k", "v"},
        {"^Z around a key name dropped", "[S]\r\n\x1Ak\x1A=v\r\n", "S", "k", "v"},
        {"^Z before quotes dropped", "[S]\r\nk=\x1A\"q\"\x1A\r\n", "S", "k", "q"},
        {"^Z at the end of the file", "[S]\r\nk=v\r\n\x1A", "S", "k", "v"},
    };
    // The folder and every file in it are removed when dir leaves scope; a single path is reused,
    // each case overwriting the last.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("case.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The "empty file" case writes zero bytes, so the file exists but holds nothing, which is
        // unlike the missing-file test below.
        WriteAll(path, c.file);
        IniFile ini(path);
        const QString def = "default";
        // A nullopt expectation becomes "default" through value_or, so a missing key is told apart
        // from an empty value: "empty value is present" expects "", not "default".
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), def),
                  c.expected.value_or(def));
    }
}

TEST(IniFile, MissingFileReadsAsDefaultAndIsNotCreated) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("absent.ini"));
    // With no default given, a missing key reads as an empty string.
    EXPECT_EQ(ini.ReadString(u"S", u"k"), QString());
    // A default loses its trailing blanks, as the profile functions return it.
    EXPECT_EQ(ini.ReadString(u"S", u"k", "dflt  "), "dflt");
    EXPECT_EQ(ini.ReadInteger(u"S", u"k", 7), 7);
    // Reading alone must not create the file on disk.
    EXPECT_FALSE(QFile::exists(ini.FileName()));
}

// ParseIniInteger returns nullopt for anything that is not a whole decimal or hexadecimal number.
// Hexadecimal takes a 0x/0X or $ prefix: "$86" is 8·16 + 6 = 134. Hex up to 32 bits is accepted
// and taken as a signed pattern, so "0xFFFFFFFF" gives -1. Decimal past the int range,
// "2147483648", is refused.
TEST(IniFile, IntegersAreDecimalOrHexadecimal) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12},       {"-1", -1},          {"+5", 5},       {"0x86", 134},    {"0X1f", 31},
        {"$86", 134},     {"-$10", -16},       {"0", 0},        {"0xFFFFFFFF", -1}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},      {"2147483648", std::nullopt},    {"0x100000000", std::nullopt},
        {"", std::nullopt}, {"0x", std::nullopt}, {"$", std::nullopt}, {"12abc", std::nullopt},
        {"1 2", std::nullopt}, {"abc", std::nullopt}, {"1.5", std::nullopt}, {"0x1G", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIniInteger(QString::fromLatin1(c.text)), c.value);
    }
    // Read through a file, the value's blanks and quotes go first.
    IniDocument doc("[S]\r\na= 0x86 \r\nb=\"42\"\r\nc=x\r\n");
    EXPECT_EQ(doc.ReadInteger(u"S", u"a", -1), 134);
    EXPECT_EQ(doc.ReadInteger(u"S", u"b", -1), 42);
    EXPECT_EQ(doc.ReadInteger(u"S", u"c", -1), -1);
}

struct WriteCase {
    const char* what;
    QByteArray before;
    const char* section;
    const char* key;
    // The text is converted with fromUtf8, so a non-ASCII value reaches WriteString as Unicode and
    // the file's encoding decides its bytes. In the Windows-1252 case, "✓" has no byte there and
    // is written as '?'.
    const char* value;
    // The file's exact bytes after the write.
    QByteArray after;
};

TEST(IniFile, WritingChangesOnlyTheKeysLine) {
    const WriteCase cases[] = {
        {"new file as the profile writer makes it", "", "SETTINGS", "DVD", "1", "[SETTINGS]\r\nDVD=1\r\n"},
        {"existing key replaced, its spelling kept",
         "; head\r\n[S]\r\n  Key = old  \r\nz=1\r\n", "s", "KEY", "new", "; head\r\n[S]\r\nKey=new\r\nz=1\r\n"},
        {"only the first of duplicate keys", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "3", "[S]\r\nk=3\r\nk=2\r\n"},
        {"new key after the section's last entry, before blank lines",
         "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n", "A", "n", "v", "[A]\r\na=1\r\nn=v\r\n\r\n[B]\r\nb=2\r\n"},
        {"LF file keeps LF", "[A]\na=1\n", "A", "n", "v", "[A]\na=1\nn=v\n"},
        {"LF file gets an LF section", "[A]\na=1\n", "B", "n", "v", "[A]\na=1\n[B]\nn=v\n"},
        {"last line without line end", "[A]\r\na=1", "A", "n", "v", "[A]\r\na=1\r\nn=v"},
        {"new section after a last line without line end", "[A]\r\na=1", "B", "n", "v",
         "[A]\r\na=1\r\n[B]\r\nn=v\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\r\na=1\r\n", "A", "a", "2", "\xEF\xBB\xBF[A]\r\na=2\r\n"},
        {"empty section gets its first key", "[A]\r\n[B]\r\n", "A", "n", "v", "[A]\r\nn=v\r\n[B]\r\n"},
        {"value written as given", "", "S", "k", "  \"x\" ; y=z", "[S]\r\nk=  \"x\" ; y=z\r\n"},
        {"Windows-1252 file stays Windows-1252", "[S]\r\na=\xE9t\xE9\r\n", "S", "k", "€ ü \xE2\x9C\x93",
         "[S]\r\na=\xE9t\xE9\r\nk=\x80 \xFC ?\r\n"},
        {"UTF-8 text written as UTF-8", "[S]\r\n", "S", "k", "ü", "[S]\r\nk=\xC3\xBC\r\n"},
        {"UTF-8 mark with an invalid byte stays UTF-8", "\xEF\xBB\xBF[S]\r\na=\xFF\r\n", "S", "k", "ü",
         "\xEF\xBB\xBF[S]\r\na=\xFF\r\nk=\xC3\xBC\r\n"},
        {"UTF-16 little-endian stays UTF-16", Utf16(QString::fromUtf8("[S]\r\na=é\r\n"), true), "S", "k", "€",
         Utf16(QString::fromUtf8("[S]\r\na=é\r\nk=€\r\n"), true)},
        {"UTF-16 big-endian stays UTF-16", Utf16(QString::fromUtf8("[S]\r\na=1\r\n"), false), "S", "a", "2",
         Utf16(QString::fromUtf8("[S]\r\na=2\r\n"), false)},
        {"new section before a ^Z", "[A]\r\na=1\r\n\x1A", "B", "n", "v", "[A]\r\na=1\r\n[B]\r\nn=v\r\n\x1A"},
        {"new key before a ^Z right after the last value", "[A]\r\na=1\x1A", "A", "n", "v",
         "[A]\r\na=1\r\nn=v\x1A"},
        {"key after a NUL line replaced", Raw("[S]\r\nk=a\0b\r\nj=w\r\n"), "S", "j", "2",
         Raw("[S]\r\nk=a\0b\r\nj=2\r\n")},
        {"key on a NUL line replaced whole", Raw("[S]\r\nk=a\0b\r\nj=w\r\n"), "S", "k", "2", "[S]\r\nk=2\r\nj=w\r\n"},
        {"new key after a line with ^Z", "[S]\r\nk=a\x1A" "b\r\n", "S", "n", "v", "[S]\r\nk=a\x1A" "b\r\nn=v\r\n"},
        {"'[' without ']' stays in its section", "[A]\r\n[b\r\na=1\r\n", "A", "a", "2", "[A]\r\n[b\r\na=2\r\n"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("w.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's file is deleted first. An empty "before" then means no file at all,
        // so the first case tests creating one.
        QFile::remove(path);
        if (!c.before.isEmpty()) WriteAll(path, c.before);
        IniFile ini(path);
        ini.WriteString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        // The whole file is compared byte for byte, so any change beyond the key's line fails the
        // case: a line end, the mark, the encoding or a blank line.
        EXPECT_EQ(ReadAll(path), c.after);
    }
}

TEST(IniFile, RawSettingsPartWrittenKeyByKey) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("result.raw"));
    // Each write adds its key after the section's last entry, so the keys appear in call order.
    // WriteInteger writes the number in decimal.
    ini.WriteString(u"SETTINGS", u"DVD", u"0");
    ini.WriteString(u"SETTINGS", u"SPEED", u"Max");
    ini.WriteInteger(u"SETTINGS", u"SUM", 8);
    EXPECT_EQ(ReadAll(ini.FileName()), "[SETTINGS]\r\nDVD=0\r\nSPEED=Max\r\nSUM=8\r\n");
}

// A write never splits a name or value into lines, nor lets one end early or read as a section:
// it is refused whole, in a document and on disk, and nothing changes. What a line can hold
// (an '=' or ']' in a value, a '[' inside a key) is written and reads back as given.
TEST(IniFile, ANameOrValueItsLineCannotHoldIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* name;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    // Each entry holds a line break, a ']' that would end the section name, an '=' inside a key,
    // or a key that would make its line start like a section.
    const Case refused[] = {
        {"LF in a value", u"S", u"k", u"0\nINJECTED=1\necho x\n"},
        {"CR in a value", u"S", u"k", u"0\rINJECTED=1"},
        {"CR LF closing a value", u"S", u"k", u"0\r\n"},
        {"LF in a key", u"S", u"k\nINJECTED", u"1"},
        {"CR in a section", u"S\rT", u"k", u"1"},
        {"']' in a section", u"S]x", u"k", u"1"},
        {"'=' in a key", u"S", u"INJECTED=1", u"1"},
        {"a key that reads as a section", u"S", u"[T]", u"1"},
        {"a key whose line would read as a section", u"S", u" [T", u"v]"},
    };
    const QByteArray before = "[S]\r\nk=old\r\n";
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.ini"), missing = dir.filePath("missing.ini");
    WriteAll(existing, before);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Refusal is checked four ways: on an existing document, on an empty one, on an existing
        // file, and on a missing file. All return false without throwing.
        IniDocument doc(before);
        EXPECT_FALSE(doc.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(doc.Bytes(), before);
        IniDocument fresh;
        EXPECT_FALSE(fresh.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(fresh.Bytes(), QByteArray());
        EXPECT_FALSE(IniFile(existing).WriteString(c.section, c.key, c.value));
        EXPECT_EQ(ReadAll(existing), before);
        EXPECT_FALSE(IniFile(missing).WriteString(c.section, c.key, c.value));
        // A refused write to a missing file must not create it, not even empty.
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    // Also in a file of UTF-16, whose lines end in two-byte characters.
    const QByteArray wide = Utf16(QStringLiteral("[S]\r\nk=old\r\n"), true);
    IniDocument doc(wide);
    // The newline here is a two-byte character in a UTF-16 file and must still be caught.
    EXPECT_FALSE(doc.WriteString(u"S", u"k", u"1\n2"));
    EXPECT_EQ(doc.Bytes(), wide);

    // Each accepted write replaces the value the previous one left under that key, so only the
    // last value, ";c", remains. "a[0]" is added once and then replaced in place, which gives the
    // two lines checked after the loop. A value such as "[T]" or ";c" still reads back as given
    // because its line begins with the key.
    IniDocument held(before);
    for (const char16_t* key : {u"k", u"a[0]"}) {
        for (const char16_t* value : {u"a=b", u"x]y", u"[T]", u";c"}) {
            EXPECT_TRUE(held.WriteString(u"S", key, value));
            EXPECT_EQ(held.ReadString(u"S", key), QString::fromUtf16(value));
        }
    }
    EXPECT_EQ(held.Bytes(), "[S]\r\nk=;c\r\na[0]=;c\r\n");
}

TEST(IniFile, EraseSectionRemovesEverySectionOfThatName) {
    // The section name is matched without case, so "[T]" and "[t]" both go. The blank line after
    // x=1 goes with its section: the expected bytes run straight from a=1 into [B].
    IniDocument doc("[A]\r\na=1\r\n[T]\r\nx=1\r\n\r\n[B]\r\nb=2\r\n[t]\r\ny=2\r\n");
    doc.EraseSection(u"t");
    EXPECT_EQ(doc.Bytes(), "[A]\r\na=1\r\n[B]\r\nb=2\r\n");
}

TEST(IniFile, FailedWriteThrowsAndLeavesTheFileAlone) {
    QTemporaryDir dir;
    // The target's folder does not exist: nothing can be replaced.
    IniFile noFolder(dir.filePath("missing/x.ini"));
    // A write that fails on disk throws IniWriteError. A write refused for its content only
    // returns false.
    EXPECT_THROW(noFolder.WriteString(u"S", u"k", u"v"), IniWriteError);
    // A path that cannot be read back (here a folder) is never overwritten.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    IniFile folder(dir.filePath("folder.ini"));
    EXPECT_THROW(folder.WriteString(u"S", u"k", u"v"), IniWriteError);
    // The folder standing at the target path is still a folder afterwards.
    EXPECT_TRUE(QFileInfo(folder.FileName()).isDir());

    // A write cut short (a file-size limit fails it as a full disk would) is a failure, and the
    // file keeps what it held.
    IniFile full(dir.filePath("full.ini"));
    full.WriteString(u"S", u"k", u"old");
    const QByteArray before = ReadAll(full.FileName());
    {
        // The size limit holds only inside this block, and the 64 KiB value is far past its 1024
        // bytes, so the write is cut short.
        const test::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Set());
        EXPECT_THROW(full.WriteString(u"S", u"big", QString(64 * 1024, QLatin1Char('n'))), IniWriteError);
    }
    // With the limit lifted, the old bytes are still there, so the failed write did not truncate
    // or part-overwrite the original.
    EXPECT_EQ(ReadAll(full.FileName()), before);
}

TEST(IniFile, WriteLeavesNoTemporaryFileBehind) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("a.ini"));
    ini.WriteString(u"S", u"k", u"v");
    ini.WriteString(u"S", u"k", u"w");
    // Hidden is included, so a leftover temporary file whose name starts with a dot would also be
    // listed and fail the check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
    EXPECT_EQ(ini.ReadString(u"S", u"k"), "w");
}

// A language file is the caller's pick: a run for a desktop user (after sudo) reads it and writes
// it back with that user's rights alone. What only root may read reads as missing; where the user
// may not write, a write-back fails and leaves the folder as it was; the user's own file is
// written as the user.
TEST(IniFile, ARunForADesktopUserReadsAndWritesAsThatUser) {
    // Without an effective uid of 0 the test is skipped, not failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to scratch users and to act as them";
    // Two distinct scratch uids: kA is the desktop user the run acts for, and kB is someone else.
    constexpr uid_t kA = 4291, kB = 4292;
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        const char* read;
        bool written;
    } cases[] = {
        {"a folder only root may enter", 0, 0700, "", false},
        {"another user's folder", kB, 0755, "theirs", false},
        {"the user's own folder", kA, 0755, "theirs", true},
    };
    // For this scope the run acts for kA, and the folders it makes are handed to the owner each
    // case names.
    test::ScopedSudoRun sudo(kA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three folders cover three outcomes. The root-only 0700 folder cannot be entered, so
        // the read gives the empty default. Another user's 0755 folder can be read but not
        // written. The user's own folder allows both.
        const std::filesystem::path folder = sudo.NewFolder(c.owner, c.mode);
        test::PlantFile(folder / "Lang.ini", "[S]\r\nk=theirs\r\n", c.owner, c.owner, 0644);
        // A snapshot of the folder, compared after a refused write to show that no file was added,
        // removed or changed.
        const auto before = test::StatesIn(folder);
        IniFile ini(QFile::decodeName((folder / "Lang.ini").c_str()));
        EXPECT_EQ(ini.ReadString(u"S", u"k"), QLatin1String(c.read));
        if (!c.written) {
            EXPECT_THROW(ini.WriteString(u"S", u"added", u"v"), IniWriteError);
            EXPECT_EQ(test::StatesIn(folder), before);
            continue;
        }
        ini.WriteString(u"S", u"added", u"v");
        const test::FileState after = test::StateOf(folder / "Lang.ini");
        EXPECT_EQ(after.Bytes, "[S]\r\nk=theirs\r\nadded=v\r\n");
        // The rewritten file keeps kA as its owner, so the run wrote it with that user's rights
        // and not as root.
        EXPECT_EQ(after.Uid, kA);
    }
}

}  // namespace
}  // namespace velkor

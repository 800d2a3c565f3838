/*
 * Tests how scan result lists become CSV files and a raw file with sections, and how those bytes
 * reach the disk. CsvFiles takes a page index and a ResultLists and returns one entry per file,
 * each with a name prefix and CRLF-ended bytes. RawFileBytes writes a [SETTINGS] block from a
 * RawSettings and then one section per counter; the value it returns tests false when the whole
 * file is refused. WriteResultFile and IsPlainFileTarget run against a temporary directory, and a
 * file size limit makes one write fail.
 */
#include "ui/results/ResultFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"

namespace velkor::test {
namespace {

using ui::CsvFiles;
using ui::RawFileBytes;
using ui::ResultLists;

// A missing file reads as "<missing>", so it can never match expected content, not even empty
// content.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// In the raw output these fields fill, in order, DVD (false gives 0), SPEED, SUM, POSUM, LBAS and
// LBAE, as the expected text in the first test shows.
const ui::RawSettings kCdSettings{false, QStringLiteral("Max"), QStringLiteral("8"), QStringLiteral("1"),
                                  QStringLiteral("0"), QStringLiteral("57E3F")};

TEST(ResultFilesTest, CdListWithAnUnreadableSampleInBothFormats) {
    // The unreadable marker is written as its number, 2147483647, in both formats; it gets no
    // special text.
    const BlerSampleList cd{{0, 12, 0}, {75, kUnreadableCount, kUnreadableCount}, {150, 3, 1}};
    ResultLists lists;
    lists.CD = &cd;

    const auto csv = CsvFiles(0, lists);
    ASSERT_EQ(csv.size(), 1u);
    // A lone CD list gets an empty prefix, so its file takes the plain name.
    EXPECT_EQ(csv[0].Prefix, QString());
    EXPECT_EQ(csv[0].Bytes, QByteArray("0,12,0\r\n75,2147483647,2147483647\r\n150,3,1\r\n"));

    // Each sample is (position, C1, C2): the [C1] section keys its second field by position and
    // [C2] keys its third, giving 75=2147483647 in both.
    EXPECT_EQ(RawFileBytes(0, kCdSettings, lists),
              QByteArray("[SETTINGS]\r\nDVD=0\r\nSPEED=Max\r\nSUM=8\r\nPOSUM=1\r\nLBAS=0\r\nLBAE=57E3F\r\n"
                         "[C1]\r\n0=12\r\n75=2147483647\r\n150=3\r\n"
                         "[C2]\r\n0=0\r\n75=2147483647\r\n150=1\r\n"));
}

TEST(ResultFilesTest, DvdWithSameSumsWritesOneListOfBothCounts) {
    const BlerSampleList pipo{{0, 40, 2}, {-16, 7, 0}};
    ResultLists lists;
    lists.PIPO = &pipo;
    // With SameSums the DVD pairs go into one three-column CSV, but the raw file still splits them
    // into [PI] and [PIF]; the negative position -16 is written as it is.
    lists.IsDVD = lists.SameSums = true;
    const auto csv = CsvFiles(0, lists);
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_EQ(csv[0].Bytes, QByteArray("0,40,2\r\n-16,7,0\r\n"));
    const ui::RawSettings settings{true, QStringLiteral("8x"), QStringLiteral("8"), QStringLiteral("8"),
                                   QStringLiteral("0"), QStringLiteral("22DE3F")};
    EXPECT_EQ(RawFileBytes(0, settings, lists),
              QByteArray("[SETTINGS]\r\nDVD=1\r\nSPEED=8x\r\nSUM=8\r\nPOSUM=8\r\nLBAS=0\r\nLBAE=22DE3F\r\n"
                         "[PI]\r\n0=40\r\n-16=7\r\n[PIF]\r\n0=2\r\n-16=0\r\n"));
}

// With different sums the single-count PI and PO lists become two files, PI_ and PO_, and the PO
// list fills the raw [PIF] section.
TEST(ResultFilesTest, DvdWithDifferentSumsGivesTwoPrefixedFilesAndTwoSections) {
    const BlerSingleSampleList pi{{0, 280}, {128, 31}};
    const BlerSingleSampleList po{{0, 4}};
    ResultLists lists;
    lists.PI = &pi;
    lists.PO = &po;
    lists.IsDVD = true;
    const auto csv = CsvFiles(0, lists);
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(csv[0].Prefix, QStringLiteral("PI_"));
    EXPECT_EQ(csv[0].Bytes, QByteArray("0,280\r\n128,31\r\n"));
    EXPECT_EQ(csv[1].Prefix, QStringLiteral("PO_"));
    EXPECT_EQ(csv[1].Bytes, QByteArray("0,4\r\n"));
    const QByteArray raw = *RawFileBytes(0, {true, "Max", "8", "1", "0", "10"}, lists);
    EXPECT_TRUE(raw.endsWith("[PI]\r\n0=280\r\n128=31\r\n[PIF]\r\n0=4\r\n")) << raw.constData();

    // Section lines stay even without lists; a CD scan without its list writes only settings.
    lists.PI = lists.PO = nullptr;
    // With no lists there is no CSV at all, while the DVD raw file keeps both empty section
    // headers.
    EXPECT_TRUE(CsvFiles(0, lists).empty());
    EXPECT_TRUE(RawFileBytes(0, {true, "Max", "8", "1", "0", "10"}, lists)->endsWith("LBAE=10\r\n[PI]\r\n[PIF]\r\n"));
    EXPECT_TRUE(RawFileBytes(0, kCdSettings, ResultLists{})->endsWith("LBAE=57E3F\r\n"));
}

// A setting with a line break would add lines of its own to the file ("INJECTED=1", a command):
// the file is refused whole rather than written with the line split or left out.
TEST(ResultFilesTest, ASettingWithALineBreakRefusesTheRawFile) {
    const BlerSampleList cd{{0, 12, 0}};
    ResultLists lists;
    lists.CD = &cd;
    for (QString ui::RawSettings::*field : {&ui::RawSettings::Speed, &ui::RawSettings::Sum, &ui::RawSettings::POSum,
                                            &ui::RawSettings::LBAS, &ui::RawSettings::LBAE}) {
        // Covers a bare LF with extra lines, a lone CR, and a trailing CRLF; each of them alone
        // must refuse the file for every string field.
        for (const char* text : {"0\nINJECTED=1\necho x\n", "0\rX=1", "0\r\n"}) {
            SCOPED_TRACE(text);
            ui::RawSettings settings = kCdSettings;
            settings.*field = QString::fromLatin1(text);
            EXPECT_FALSE(RawFileBytes(0, settings, lists));
        }
    }
}

// Page 1 writes ATIP rows of four values and keeps the all-zero frame; page 2 gives no CSV, and
// page 1 gives no raw file.
TEST(ResultFilesTest, AtipListKeepsZeroFramesAndOtherPagesWriteNothing) {
    const AtipSampleList atip{{0, 3, 1, 75}, {75, 0, 0, 0}};
    ResultLists lists;
    lists.Atip = &atip;
    const auto csv = CsvFiles(1, lists);
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_EQ(csv[0].Bytes, QByteArray("0,3,1,75\r\n75,0,0,0\r\n"));
    EXPECT_TRUE(CsvFiles(2, lists).empty());
    EXPECT_FALSE(RawFileBytes(1, kCdSettings, lists));
}

TEST(ResultFilesTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    ASSERT_TRUE(ui::WriteResultFile(path, "old\r\n"));
    QString error;
    bool written;
    {
        // The limit is scoped so that only the oversized write runs under it; 64 KiB against 1024
        // bytes must fail.
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Set());
        written = ui::WriteResultFile(path, QByteArray(64 * 1024, 'n'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("old\r\n"));
    // Only x.csv is left in the directory, so the failed write leaves no partial or temporary
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.csv")});
    // A path whose parent folder does not exist also fails.
    EXPECT_FALSE(ui::WriteResultFile(dir.filePath(QStringLiteral("no/such/folder.csv")), "x"));
}

// Only a regular file or a name not yet taken counts as a target; a link to a file, a dangling
// link and a directory are all refused.
TEST(ResultFilesTest, OnlyAPlainFileOrANewNameIsAReportTarget) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("Result.txt"));
    EXPECT_TRUE(ui::IsPlainFileTarget(plain));  // not there yet
    ASSERT_TRUE(ui::WriteResultFile(plain, "x"));
    EXPECT_TRUE(ui::IsPlainFileTarget(plain));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(plain, link));
    EXPECT_FALSE(ui::IsPlainFileTarget(link));
    const QString dangling = dir.filePath(QStringLiteral("dangling.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_FALSE(ui::IsPlainFileTarget(dangling));
    EXPECT_FALSE(ui::IsPlainFileTarget(dir.path()));
}

}  // namespace
}  // namespace velkor::test

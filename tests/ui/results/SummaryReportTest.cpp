/*
 * Tests the text summary of a scan and its shorter forms for a picture. SummaryReportBytes writes
 * each label padded to 24 characters, then " : " and the value, as UTF-8 lines ending in CRLF.
 * Each figure row becomes three lines built from the caller's Max, Average and Total words.
 * PictureDateLine and PictureFactLines give the same facts without padding and put each counter's
 * figures on one line. ReportDateText turns a date and time into text in a given locale.
 */
#include "ui/results/SummaryReport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace velkor::test {
namespace {

using ui::ReportFacts;

ReportFacts DvdFacts() {
    ReportFacts f;
    f.Date = {QStringLiteral("Date"), QStringLiteral("12/12/26 20:30:00")};
    f.Facts = {{QStringLiteral("Model"), QStringLiteral("sr0 VELKOR DVD-WRITER")},
               {QStringLiteral("Disc"), QStringLiteral("DVD+R DL , MKM-003 [Mitsubishi]")},
               {QStringLiteral("Speed"), QStringLiteral("8x")},
               {QStringLiteral("ECC blocks sum (PI/PIF)"), QStringLiteral("8/1")},
               {QStringLiteral("canned range"), QStringLiteral("0 - 3FBFFF")}};
    // Each figure row is {counter, max, average, total}, kept as text and printed as given.
    f.Figures = {{QStringLiteral("PI"), "12", "0.52", "1020"}, {QStringLiteral("PIF"), "1", "0.01", "9"}};
    f.MaxWord = QStringLiteral("Max");
    f.AverageWord = QStringLiteral("Average");
    f.TotalWord = QStringLiteral("Total");
    return f;
}

// Padding gives 24 characters before " : ", so the 23-character ECC label gets one space and shows
// two before the colon.
TEST(SummaryReportTest, LabelsArePaddedTo24AndFiguresTakeThreeLinesEach) {
    EXPECT_EQ(ui::SummaryReportBytes(DvdFacts()),
              QByteArray("Date                     : 12/12/26 20:30:00\r\n"
                         "Model                    : sr0 VELKOR DVD-WRITER\r\n"
                         "Disc                     : DVD+R DL , MKM-003 [Mitsubishi]\r\n"
                         "Speed                    : 8x\r\n"
                         "ECC blocks sum (PI/PIF)  : 8/1\r\n"
                         "canned range             : 0 - 3FBFFF\r\n"
                         "PI Max                   : 12\r\n"
                         "PI Average               : 0.52\r\n"
                         "PI Total                 : 1020\r\n"
                         "PIF Max                  : 1\r\n"
                         "PIF Average              : 0.01\r\n"
                         "PIF Total                : 9\r\n"));
}

// A label of 24 characters or more is not cut and gets only " : ". Padding counts characters, not
// bytes: "Größe" is 5 characters, so it gets 19 spaces even though its UTF-8 form is 7 bytes.
TEST(SummaryReportTest, ALabelOf24OrMoreStaysWholeAndTextsAreUtf8) {
    ReportFacts f;
    f.Date = {QStringLiteral("Datum und Uhrzeit des Tests"), QStringLiteral("1.2.26")};
    f.Facts = {{QStringLiteral("Geschwindigkeit 24 Zchn."), QStringLiteral("Max")},
               {QStringLiteral("Größe"), QStringLiteral("ü")}};
    EXPECT_EQ(ui::SummaryReportBytes(f), QByteArray("Datum und Uhrzeit des Tests : 1.2.26\r\n"
                                                    "Geschwindigkeit 24 Zchn. : Max\r\n"
                                                    "Gr\xC3\xB6\xC3\x9F" "e                    : \xC3\xBC\r\n"));
}

TEST(SummaryReportTest, PictureLinesJoinTheFiguresOfACounterOnOneLine) {
    const ReportFacts f = DvdFacts();
    EXPECT_EQ(ui::PictureDateLine(f), QStringLiteral("Date : 12/12/26 20:30:00"));
    const std::vector<QString> lines = ui::PictureFactLines(f);
    // The five facts and two figure lines make seven; the date line is separate.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], QStringLiteral("Model : sr0 VELKOR DVD-WRITER"));
    EXPECT_EQ(lines[4], QStringLiteral("canned range : 0 - 3FBFFF"));
    EXPECT_EQ(lines[5], QStringLiteral("PI Max= 12 , Average= 0.52 , Total= 1020"));
    EXPECT_EQ(lines[6], QStringLiteral("PIF Max= 1 , Average= 0.01 , Total= 9"));
}

TEST(SummaryReportTest, DateTextDropsTheZoneAndTheTimeAtMidnight) {
    const QDate day(2026, 12, 12);
    // The expected date comes from each locale's short format, so the test holds for both C and
    // German order.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        const QString date = locale.toString(day, QLocale::ShortFormat);
        EXPECT_EQ(ui::ReportDateText(QDateTime(day, QTime(20, 30, 5), QTimeZone::utc()), locale),
                  date + QStringLiteral(" 20:30:05"));
        // A time of exactly 00:00 drops the time part and leaves only the date.
        EXPECT_EQ(ui::ReportDateText(QDateTime(day, QTime(0, 0)), locale), date);
    }
}

}  // namespace
}  // namespace velkor::test

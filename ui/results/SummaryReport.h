// The facts a finished test is summed up by, and the two forms they take: the text report
// "Result.txt" and the header band of the result picture.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <vector>

namespace velkor::ui {

struct ReportFact {
    QString Label;
    QString Value;
};

// One counter of the page: its name ("C1", "PIF", "ATER", "Cont.") and the figures shown.
struct ReportFigures {
    QString Name;
    QString Max;
    QString Average;
    QString Total;
};

struct ReportFacts {
    ReportFact Date;
    std::vector<ReportFact> Facts;  // model, disc, speed, then the page's range and counts
    std::vector<ReportFigures> Figures;
    // The words of the figure lines, as the message table gives them.
    QString MaxWord;
    QString AverageWord;
    QString TotalWord;
};

// "Result.txt": each line the label padded with blanks to 24 characters (a longer label stays
// whole), " : " and the value, ended by CR LF; UTF-8.
QByteArray SummaryReportBytes(const ReportFacts& facts);

// The band's texts: the date line, then the fact lines from the first row on.
QString PictureDateLine(const ReportFacts& facts);
std::vector<QString> PictureFactLines(const ReportFacts& facts);

// The date and time as the report gives them: the locale's short date, a blank and its long
// time without a zone name; only the date at exactly midnight.
QString ReportDateText(const QDateTime& when, const QLocale& locale);

}  // namespace velkor::ui

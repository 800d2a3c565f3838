/*
 * Turns one ReportFacts into the report's two text forms. ReportLines flattens the date, the facts
 * and three labelled lines per counter into label and value pairs, which SummaryReportBytes pads
 * and encodes. The picture helpers keep the date apart and fold each counter onto a single line.
 * ReportDateText builds the date value from a QDateTime and a locale.
 */
#include "ui/results/SummaryReport.h"

#include <QRegularExpression>

namespace velkor::ui {
namespace {

// Minimum label width only: leftJustified does not truncate, so a 30-character label stays 30 long
// and pushes its " : " to the right.
constexpr int kLabelWidth = 24;

QString Joined(const ReportFact& fact) { return fact.Label + QStringLiteral(" : ") + fact.Value; }

// The report's lines in order: the facts, then three lines per counter.
std::vector<ReportFact> ReportLines(const ReportFacts& facts) {
    // The date pair goes first, so it is always the report's first line, ahead of every fact.
    std::vector<ReportFact> lines{facts.Date};
    lines.insert(lines.end(), facts.Facts.begin(), facts.Facts.end());
    for (const ReportFigures& f : facts.Figures) {
        // For counter "C1" and a MaxWord of "Max", the label becomes "C1 Max" and its value is
        // f.Max; the other two lines follow the same pattern.
        const QString name = f.Name + QLatin1Char(' ');
        lines.push_back({name + facts.MaxWord, f.Max});
        lines.push_back({name + facts.AverageWord, f.Average});
        lines.push_back({name + facts.TotalWord, f.Total});
    }
    return lines;
}

}  // namespace

QByteArray SummaryReportBytes(const ReportFacts& facts) {
    QByteArray out;
    for (const ReportFact& line : ReportLines(facts)) {
        // A label "Disc" gets 20 blanks, becoming 24 characters, followed by " : " and the value;
        // the whole line is encoded as UTF-8.
        out += Joined({line.Label.leftJustified(kLabelWidth, QLatin1Char(' ')), line.Value}).toUtf8();
        // Every line ends in CR LF, the last one included.
        out += "\r\n";
    }
    return out;
}

// The picture's date line is not padded, unlike the text report.
QString PictureDateLine(const ReportFacts& facts) { return Joined(facts.Date); }

std::vector<QString> PictureFactLines(const ReportFacts& facts) {
    std::vector<QString> lines;
    for (const ReportFact& fact : facts.Facts) lines.push_back(Joined(fact));
    const QString eq = QStringLiteral("= ");
    const QString sep = QStringLiteral(" , ");
    // A counter folds into one line such as "C1 Max= 3 , Average= 0.10 , Total= 120"; the words
    // come from facts.
    for (const ReportFigures& f : facts.Figures)
        lines.push_back(f.Name + QLatin1Char(' ') + facts.MaxWord + eq + f.Max + sep + facts.AverageWord + eq +
                        f.Average + sep + facts.TotalWord + eq + f.Total);
    return lines;
}

QString ReportDateText(const QDateTime& when, const QLocale& locale) {
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    // Only an exact 00:00:00.000 drops the time, because QTime equality includes the milliseconds.
    if (time == QTime(0, 0)) return text;
    // The long time format names the zone ("t"); the report keeps the clock time alone.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*$|^\\s*t+\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(zone);
    return text + QLatin1Char(' ') + locale.toString(time, format);
}

}  // namespace velkor::ui

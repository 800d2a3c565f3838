/*
 * Reads and sets the title, value scale and value range of bar charts drawn with SeriesBars.
 * DrawnBars gathers the highest, lowest and smallest positive values of the visible, non-empty
 * series. The scale and fit functions set only the left value axis from these values. The right
 * axis follows through the rangeChanged connection that SetUpBarChart makes.
 */
#include "ui/charts/ChartLook.h"

#include "ui/charts/ChartSeries.h"
#include "ui/charts/SeriesBars.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkor::ui {

QCPTextElement* ChartTitle(QCustomPlot* chart) {
    // The title row exists only when one was inserted above the axis rect; a non-text element in
    // row 0 also gives null.
    if (chart->plotLayout()->rowCount() < 2) return nullptr;
    return qobject_cast<QCPTextElement*>(chart->plotLayout()->element(0, 0));
}

QString ChartTitleText(QCustomPlot* chart) {
    const QCPTextElement* title = ChartTitle(chart);
    if (!title || title->text().isEmpty()) return {};
    QString text;
    // Every line ends in a newline, so "PI\nmax 12" reads back as "PI\nmax 12\n".
    for (const QString& line : title->text().split(QLatin1Char('\n'))) text += line + QLatin1Char('\n');
    return text;
}

void SetChartTitleText(QCustomPlot* chart, const QString& text) {
    if (QCPTextElement* title = ChartTitle(chart)) {
        QString lines = text;
        // "PI\r\nmax 12\r\n" is stored as "PI\nmax 12"; an empty result hides the title.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);
        title->setText(lines);
        title->setVisible(!lines.isEmpty());
    }
    chart->replot();
}

bool ChartLogarithmic(QCustomPlot* chart) { return chart->yAxis->scaleType() == QCPAxis::stLogarithmic; }

namespace {

// Highest, lowest and smallest value above 0 of the bars a chart draws.
struct Bars {
    double Highest = 0;
    double Lowest = 0;
    // 0 here means no positive value was found.
    double SmallestPositive = 0;
};

Bars DrawnBars(QCustomPlot* chart) {
    Bars b;
    for (int i = 0; i < chart->plottableCount(); ++i) {
        auto* bars = dynamic_cast<SeriesBars*>(chart->plottable(i));
        // Empty series are skipped, so they add nothing to the range.
        if (!bars || !bars->visible() || !bars->Series() || bars->Series()->Count() == 0) continue;
        const ChartSeries* s = bars->Series();
        // Highest and Lowest start at 0, so a linear fit always includes 0.
        b.Highest = std::max(b.Highest, s->MaxValue());
        b.Lowest = std::min(b.Lowest, s->MinValue());
        const double p = s->SmallestPositive();
        // Series with smallest positives 3 and 0.4 leave 0.4, for which LogLower gives 0.2; with
        // none it gives 0.5.
        if (p > 0 && (b.SmallestPositive == 0 || p < b.SmallestPositive)) b.SmallestPositive = p;
    }
    return b;
}

// A logarithmic axis has no 0: it starts below the smallest bar.
double LogLower(const Bars& b) { return b.SmallestPositive > 0 ? std::min(0.5, b.SmallestPositive / 2) : 0.5; }

}  // namespace

void SetChartLogarithmic(QCustomPlot* chart, bool logarithmic) {
    for (QCPAxis* axis : {chart->yAxis, chart->yAxis2}) {
        axis->setScaleType(logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        if (logarithmic) axis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
        else axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    QCPRange r = chart->yAxis->range();
    if (logarithmic && r.lower <= 0) {
        r.lower = LogLower(DrawnBars(chart));
        // A range (-1, 0) becomes (0.5, 5) when no bar is above 0.
        if (r.upper <= r.lower) r.upper = r.lower * 10;
    } else if (!logarithmic && r.lower > 0) {
        r.lower = 0;
    }
    chart->yAxis->setRange(r);
}

void FitValueAxes(QCustomPlot* chart) {
    const Bars b = DrawnBars(chart);
    QCPRange r;
    if (ChartLogarithmic(chart)) {
        r.lower = LogLower(b);
        // Values 2 to 40 give (0.5, 60) on a log scale and (0, 42) on a linear one.
        r.upper = std::max(b.Highest * 1.5, r.lower * 10);
    } else {
        r.lower = b.Lowest;
        r.upper = b.Highest > 0 ? b.Highest * 1.05 : 1.0;
    }
    chart->yAxis->setRange(r);
}

bool SetValueMaximum(QCustomPlot* chart, double maximum) {
    const QCPRange r = chart->yAxis->range();
    // Negated tests make a NaN maximum fail too; on false the axis is unchanged.
    if (!(maximum > r.lower) || (ChartLogarithmic(chart) && !(maximum > 0))) return false;
    chart->yAxis->setRangeUpper(maximum);  // the right axis follows
    return true;
}

int ValueMaximumAsInt(QCustomPlot* chart) {
    const double upper = std::trunc(chart->yAxis->range().upper);
    // Truncates toward 0 (41.9 gives 41); a NaN gives the int maximum, and values beyond int are
    // clamped to its limits.
    if (!(upper < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    if (!(upper > static_cast<double>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    return static_cast<int>(upper);
}

}  // namespace velkor::ui

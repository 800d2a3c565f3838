/*
 * Reads and sets the title and value axes of QCustomPlot bar charts drawn with SeriesBars. The
 * title is a text element in the layout's first row. The scale, fit and maximum functions scan the
 * visible SeriesBars and give the left and right value axes one range.
 */
#include "ui/ChartLook.h"

#include "ui/ChartSeries.h"
#include "ui/SeriesBars.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkor::ui {

QCPTextElement* ChartTitle(QCustomPlot* chart) {
    // Fewer than two rows means no title row was inserted above the axis rect; a non-text element
    // in row 0 also gives null.
    if (chart->plotLayout()->rowCount() < 2) return nullptr;
    return qobject_cast<QCPTextElement*>(chart->plotLayout()->element(0, 0));
}

QString ChartTitleText(QCustomPlot* chart) {
    const QCPTextElement* title = ChartTitle(chart);
    if (!title || title->text().isEmpty()) return {};
    QString text;
    // Each line, the last too, ends in a newline: "PI\nmax 12" reads back as "PI\nmax 12\n".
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

void SetChartLogarithmic(QCustomPlot* chart, bool logarithmic) {
    for (QCPAxis* axis : {chart->yAxis, chart->yAxis2}) {
        axis->setScaleType(logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        if (logarithmic) axis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
        else axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    QCPRange r = chart->yAxis->range();
    if (logarithmic && r.lower <= 0) {
        // A logarithmic axis has no 0: start below the smallest bar.
        double smallest = std::numeric_limits<double>::max();
        for (int i = 0; i < chart->plottableCount(); ++i) {
            auto* bars = dynamic_cast<SeriesBars*>(chart->plottable(i));
            if (!bars || !bars->visible() || !bars->Series()) continue;
            for (int k = 0; k < bars->Series()->Count(); ++k) {
                const double v = bars->Series()->Value(k);
                if (v > 0) smallest = std::min(smallest, v);
            }
        }
        // A smallest positive bar of 0.4 gives lower 0.2; a bar of 1 or more, or no bar above 0,
        // gives 0.5, and a range (-1, 0) then becomes (0.5, 5).
        r.lower = smallest == std::numeric_limits<double>::max() ? 0.5 : std::min(0.5, smallest / 2);
        if (r.upper <= r.lower) r.upper = r.lower * 10;
    } else if (!logarithmic && r.lower > 0) {
        // A linear range that started above 0 is pulled down to 0; a negative lower end is kept.
        r.lower = 0;
    }
    chart->yAxis->setRange(r);
    chart->yAxis2->setRange(r);
}

void FitValueAxes(QCustomPlot* chart) {
    const bool log = ChartLogarithmic(chart);
    // Both start at 0, so a linear fit always reaches 0: values 2 to 40 give (0, 42), and no bars
    // give (0, 1).
    double highest = 0;
    double lowest = 0;
    double smallestPositive = std::numeric_limits<double>::max();
    for (int i = 0; i < chart->plottableCount(); ++i) {
        auto* bars = dynamic_cast<SeriesBars*>(chart->plottable(i));
        if (!bars || !bars->visible() || !bars->Series()) continue;
        const ChartSeries* s = bars->Series();
        for (int k = 0; k < s->Count(); ++k) {
            const double v = s->Value(k);
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
            if (v > 0) smallestPositive = std::min(smallestPositive, v);
        }
    }
    QCPRange r;
    if (log) {
        r.lower = smallestPositive == std::numeric_limits<double>::max() ? 0.5 : std::min(0.5, smallestPositive / 2);
        // Values 2 to 40 give (0.5, 60); no bars give (0.5, 5), as upper is at least ten times
        // lower.
        r.upper = std::max(highest * 1.5, r.lower * 10);
    } else {
        r.lower = lowest;
        r.upper = highest > 0 ? highest * 1.05 : 1.0;
    }
    chart->yAxis->setRange(r);
    chart->yAxis2->setRange(r);
}

bool SetValueMaximum(QCustomPlot* chart, double maximum) {
    const QCPRange r = chart->yAxis->range();
    // Negated tests make a NaN maximum fail too; on false neither axis changes.
    if (!(maximum > r.lower) || (ChartLogarithmic(chart) && !(maximum > 0))) return false;
    chart->yAxis->setRangeUpper(maximum);
    chart->yAxis2->setRangeUpper(maximum);
    return true;
}

int ValueMaximumAsInt(QCustomPlot* chart) {
    const double upper = std::trunc(chart->yAxis->range().upper);
    // trunc cuts toward 0 (41.9 gives 41, -2.5 gives -2); a NaN fails this test and gives the int
    // maximum, and out-of-range values are clamped.
    if (!(upper < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    if (!(upper > static_cast<double>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    return static_cast<int>(upper);
}

}  // namespace velkor::ui

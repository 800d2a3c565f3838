// What the window does to its charts beyond the bars: the title, the value axes (left and
// right drawn alike) and the automatic maximum the window keeps for each chart.
#pragma once

#include <QString>

class QCustomPlot;
class QCPTextElement;

namespace velkor::ui {

// The chart's title element (made with the chart).
QCPTextElement* ChartTitle(QCustomPlot* chart);
// The title's lines, each followed by a line break, as an input box offers them.
QString ChartTitleText(QCustomPlot* chart);
void SetChartTitleText(QCustomPlot* chart, const QString& text);

// Both value axes logarithmic or linear; the range is made valid for the scale.
void SetChartLogarithmic(QCustomPlot* chart, bool logarithmic);
bool ChartLogarithmic(QCustomPlot* chart);
// Fits both value axes to the visible bars: from 0 (or below the smallest bar on a
// logarithmic axis) to a little above the highest.
void FitValueAxes(QCustomPlot* chart);
// Both value axes end at maximum; false (axes unchanged) when maximum is not above the
// axis minimum or, on a logarithmic axis, not above 0.
bool SetValueMaximum(QCustomPlot* chart, double maximum);
// The left axis' maximum truncated toward zero and clamped to the 32-bit range.
int ValueMaximumAsInt(QCustomPlot* chart);

}  // namespace velkor::ui

// The result charts: their look, and their bars rebuilt from the last test's sample lists.
#include "ui/TfrmMain.h"

#include "ui/ChartLook.h"
#include "ui/ChartSeries.h"
#include "ui/SeriesBars.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <qcustomplot.h>

#include <algorithm>

namespace velkor::ui {

void TfrmMain::SetUpBarChart(QCustomPlot* chart, ChartSeries* own, ChartSeries* lower) {
    chart->setBackground(FromTColor(15790320));
    chart->axisRect()->setBackground(FromTColor(16773874));
    // The title goes in a new row 0 above the axis rect; ChartTitle finds it there because the
    // layout then has at least two rows.
    chart->plotLayout()->insertRow(0);
    QFont titleFont(QStringLiteral("Tahoma"), 9, QFont::Bold);
    auto* title = new QCPTextElement(chart, QString(), titleFont);
    title->setTextColor(QColor(0, 0, 128));
    // Hidden until SetChartTitleText gives it text.
    title->setVisible(false);
    chart->plotLayout()->addElement(0, 0, title);

    chart->xAxis->setTicker(QSharedPointer<AddressTicker>::create(own));
    chart->xAxis->grid()->setVisible(false);
    // One key slot centred on 0, the same range RedrawCharts fits to an empty series.
    chart->xAxis->setRange(-0.5, 0.5);
    chart->yAxis2->setVisible(true);
    // The bars stand against both value axes: the right one follows the left.
    connect(chart->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), chart->yAxis2,
            qOverload<const QCPRange&>(&QCPAxis::setRange));
    chart->yAxis->setRange(0, 1);
    chart->setInteraction(QCP::iRangeDrag, true);
    // Dragging moves only the key axis; the value range stays.
    chart->axisRect()->setRangeDrag(Qt::Horizontal);
    chart->setContextMenuPolicy(Qt::CustomContextMenu);

    // The chart takes the bars in through its axes, so the pointer need not be kept.
    new SeriesBars(chart->xAxis, chart->yAxis, own);
    if (lower) {
        // The lower chart's series as the combined view draws it in this chart.
        auto* combined = new SeriesBars(chart->xAxis, chart->yAxis, lower);
        // Hidden until the combined view; stored as combinedBLER_ when own is BLERSeries1,
        // otherwise as combinedATIP_.
        combined->setVisible(false);
        (own == BLERSeries1 ? combinedBLER_ : combinedATIP_) = combined;
    }
}

void TfrmMain::RedrawCharts(int page, bool fitKeys) {
    if (page != 0 && page != 1) return;
    QCustomPlot* charts[2] = {page == 0 ? chBLER1 : chATIP1, page == 0 ? chBLER2 : chATIP2};
    QAction* autoY[2] = {page == 0 ? cmdAutoYC10 : cmdAutoYC11, page == 0 ? cmdAutoYC20 : cmdAutoYC21};
    for (int i = 0; i < 2; ++i) {
        QCustomPlot* chart = charts[i];
        int count = 0;
        for (int p = 0; p < chart->plottableCount(); ++p) {
            auto* bars = dynamic_cast<SeriesBars*>(chart->plottable(p));
            // Only visible bars count, so the hidden combined series does not widen the key range.
            if (bars && bars->visible() && bars->Series()) count = std::max(count, bars->Series()->Count());
        }
        // For example, 300 samples give -0.5 to 299.5, one slot per sample centred on its index;
        // no samples give -0.5 to 0.5.
        if (fitKeys) chart->xAxis->setRange(-0.5, std::max(count, 1) - 0.5);
        // Value axes are refitted only where the chart's auto-Y action is checked.
        if (autoY[i]->isChecked()) FitValueAxes(chart);
        chart->replot();
    }
}

void TfrmMain::RebuildChart(int page, bool upper) {
    SetStatus(Msg(7) + QStringLiteral(" ..."));
    SetStatus(Msg(3));
}

}  // namespace velkor::ui

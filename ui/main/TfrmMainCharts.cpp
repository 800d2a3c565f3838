// The result charts: their look, and their bars rebuilt from the last test's sample lists.
#include "ui/main/TfrmMain.h"

#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartSeries.h"
#include "ui/results/ResultLists.h"
#include "ui/charts/SeriesBars.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace velkor::ui {

void TfrmMain::FitRateAxes() {
    // A fixed scale lets the saved curves of two drives be compared; it never cuts a curve off.
    double lastPoint = 0, fastest = 0;
    for (const QCPGraphData& point : *PERFSeries->data()) {
        lastPoint = std::max(lastPoint, point.key);
        fastest = std::max(fastest, point.value);
    }
    chPERF->xAxis->setRange(0, std::max(rateScale_.Points, lastPoint));
    const double rates = std::max(rateScale_.X, std::ceil(fastest));
    chPERF->yAxis->setRange(0, rates);
    chPERF->yAxis2->setRange(0, rates);
}

// Meant to run once per chart, since each call inserts another title row. The title stays hidden
// until one is set. The bars of own are always added; when lower is given, its bars are added too,
// hidden, and remembered by which series own is.
void TfrmMain::SetUpBarChart(QCustomPlot* chart, ChartSeries* own, ChartSeries* lower) {
    chart->setBackground(FromTColor(15790320));
    chart->axisRect()->setBackground(FromTColor(16773874));
    chart->plotLayout()->insertRow(0);
    QFont titleFont(QStringLiteral("Tahoma"), 9, QFont::Bold);
    auto* title = new QCPTextElement(chart, QString(), titleFont);
    title->setTextColor(QColor(0, 0, 128));
    title->setVisible(false);
    chart->plotLayout()->addElement(0, 0, title);

    // Tick labels come from the addresses stored in own.
    chart->xAxis->setTicker(QSharedPointer<AddressTicker>::create(own));
    chart->xAxis->grid()->setVisible(false);
    // A span of one bar width, centred on key 0.
    chart->xAxis->setRange(-0.5, 0.5);
    chart->yAxis2->setVisible(true);
    // The bars stand against both value axes: the right one follows the left.
    connect(chart->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), chart->yAxis2,
            qOverload<const QCPRange&>(&QCPAxis::setRange));
    chart->yAxis->setRange(0, 1);
    chart->setInteraction(QCP::iRangeDrag, true);
    // Dragging moves only the key axis, so a fitted or typed value range stays put.
    chart->axisRect()->setRangeDrag(Qt::Horizontal);
    chart->setContextMenuPolicy(Qt::CustomContextMenu);

    new SeriesBars(chart->xAxis, chart->yAxis, own);
    if (lower) {
        // The lower chart's series as the combined view draws it in this chart.
        auto* combined = new SeriesBars(chart->xAxis, chart->yAxis, lower);
        combined->SetAxisSeries(own);
        combined->setVisible(false);
        (own == BLERSeries1 ? combinedBLER_ : combinedATIP_) = combined;
    }
}

// Pages other than scan pages have no bar charts. On each chart of the page, the key range is the
// union of the visible SeriesBars ranges; with none, it stays -0.5..0.5. A queued replot lets
// several calls share one repaint.
void TfrmMain::RedrawCharts(int page, bool fitKeys, bool queued) {
    if (!test_page::IsScan(page)) return;
    QCustomPlot* charts[2] = {page == test_page::Bler ? chBLER1 : chATIP1, page == test_page::Bler ? chBLER2 : chATIP2};
    QAction* autoY[2] = {page == test_page::Bler ? cmdAutoYC10 : cmdAutoYC11, page == test_page::Bler ? cmdAutoYC20 : cmdAutoYC21};
    for (int i = 0; i < 2; ++i) {
        QCustomPlot* chart = charts[i];
        // Every bar drawn, also a combined lower series' bars beyond the upper series' last.
        QCPRange keys(-0.5, 0.5);
        bool any = false;
        for (int p = 0; p < chart->plottableCount(); ++p) {
            auto* bars = dynamic_cast<SeriesBars*>(chart->plottable(p));
            bool found = false;
            // Hidden bars and other plottables leave found false and are skipped.
            const QCPRange range = bars && bars->visible() ? bars->getKeyRange(found) : QCPRange();
            if (!found) continue;
            if (any) keys.expand(range);
            else keys = range;
            any = true;
        }
        if (fitKeys) chart->xAxis->setRange(keys);
        if (autoY[i]->isChecked()) FitValueAxes(chart);
        chart->replot(queued ? QCustomPlot::rpQueuedReplot : QCustomPlot::rpRefreshHint);
    }
}

void TfrmMain::RebuildChart(int page, bool upper) {
    SetStatus(Msg(7) + QStringLiteral(" ..."));
    // Any other page only gets the two status texts.
    if (page == test_page::Bler) RebuildBlerChart(upper);
    else if (page == test_page::Atip) RebuildAtipChart(upper);
    SetStatus(Msg(3));
}

void TfrmMain::RebuildBlerChart(bool upper) {
    ChartSeries* series = upper ? BLERSeries1 : BLERSeries2;
    QLabel* maxLabel = upper ? lblCurC10 : lblCurC20;
    const TColor color = upper ? Bler1Color : Bler2Color;
    const bool dvd = BlerPrm.IsDVD != 0;
    series->Clear();
    // DVD addresses are labelled in hex, CD addresses as minutes:seconds:frames.
    series->SetLabels(dvd ? AddressLabel::Hex : AddressLabel::Msf);

    const ResultLists lists = CurrentResultLists();
    series->Reserve(lists.SampleCountOf(upper));
    // One bar per sample: unreadable ones at the error height in the error colour.
    const bool any = lists.ForEachSample(upper, [&](const CounterSample& s) {
        const auto lba = static_cast<std::uint32_t>(s.LBA);
        if (s.Unreadable) series->Add(BlerErrorValue, lba, BlerErrorColor);
        else series->Add(static_cast<std::uint32_t>(s.Count), lba, color);
    });
    // The maximum label is left alone when the list had no samples.
    if (any) maxLabel->setText(QString::number(*lists.Maximum(upper)));
    RedrawCharts(test_page::Bler, true);
}

void TfrmMain::RebuildAtipChart(bool upper) {
    ChartSeries* series = upper ? ATIPSeries1 : ATIPSeries2;
    series->Clear();
    series->SetLabels(AtipPrm.IsDVD ? AddressLabel::Hex : AddressLabel::Msf);
    // Without a sample list the series stays empty and the maximum label is left alone.
    if (AtipList) {
        series->Reserve(AtipList->size());
        for (const AtipSample& s : *AtipList) {
            const auto lba = static_cast<std::uint32_t>(s.LBA);
            // The upper chart shows each sample's percentage and the lower one its continuous
            // errors.
            if (upper) series->Add(AtipPercent(s), lba, Atip1Color);
            else series->Add(static_cast<std::uint32_t>(s.ContErrors), lba, Atip2Color);
        }
        ShowAtipMaximum(upper);
    }
    RedrawCharts(test_page::Atip, true);
}

void TfrmMain::ShowAtipMaximum(bool upper) {
    const AtipMaxima maxima = CurrentResultLists().AtipMaximaOf();
    if (upper) lblCurC11->setText(PercentText(maxima.Percent));
    else lblCurC21->setText(QString::number(maxima.ContErrors));
}

}  // namespace velkor::ui

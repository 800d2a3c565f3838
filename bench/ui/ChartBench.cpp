// The result charts with hundreds of thousands of samples: one redraw of a chart next to a plain
// QCPBars of the same data, rebuilding a chart from a sample list, and deleting the highest bar.
// Runs offscreen; the figures go to the closing notes of the window's work.
#include "BenchMachine.h"
#include "ui/charts/ChartSeries.h"
#include "ui/charts/SeriesBars.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using velkor::ui::ChartSeries;
using velkor::ui::SeriesBars;

// Seed 11 gives every run and both bar kinds the same values. Each value is 1 + random() % 200, so
// it lies in 1..200 and never reaches zero, which keeps it above the 0.5 floor of the logarithmic
// axis.
std::vector<double> Counts(int n) {
    std::mt19937 random(11);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = 1 + random() % 200;
    return v;
}

// args: samples, width, height, logarithmic, plain QCPBars (1) or ours (0)
void BM_RedrawChart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const bool log = state.range(3) != 0, plain = state.range(4) != 0;
    QCustomPlot chart;
    chart.resize(width, height);
    ChartSeries series;
    const std::vector<double> counts = Counts(n);
    // The plain bars take keys 0..n-1 and are drawn with no outline, so only the fill is painted.
    // The third argument of setData tells QCPBars that the keys are already sorted.
    if (plain) {
        auto* bars = new QCPBars(chart.xAxis, chart.yAxis);
        QVector<double> keys(n), values(n);
        for (int i = 0; i < n; ++i) keys[i] = i, values[i] = counts[static_cast<std::size_t>(i)];
        bars->setData(keys, values, true);
        bars->setPen(Qt::NoPen);
        bars->setBrush(Qt::blue);
    } else {
        // Our kind feeds the same values into a ChartSeries. The SeriesBars and the axis ticker
        // both read from that one series. The bars are made with new and never deleted, because
        // the plot takes over the plottables built on its axes.
        for (int i = 0; i < n; ++i) series.Add(counts[static_cast<std::size_t>(i)], static_cast<uint32_t>(i), 0xFF0000);
        new SeriesBars(chart.xAxis, chart.yAxis, &series);
        chart.xAxis->setTicker(QSharedPointer<velkor::ui::AddressTicker>::create(&series));
    }
    if (log) chart.yAxis->setScaleType(QCPAxis::stLogarithmic);
    // Half a bar of margin at either end centres each bar on its index. For example, n = 1 gives a
    // range of -0.5..0.5.
    chart.xAxis->setRange(-0.5, n - 0.5);
    // A logarithmic axis cannot start at 0, so its floor is 0.5. The top of 250 leaves room above
    // the highest value, 200.
    chart.yAxis->setRange(log ? 0.5 : 0, 250);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The image is filled white before each redraw, so every timed draw starts on a blank picture.
    // DoNotOptimize on its pixels keeps the drawing from being optimised away.
    for (auto _ : state) {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        chart.toPainter(&painter, width, height);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(plain ? "QCPBars" : "SeriesBars");
}

void RedrawArgs(benchmark::internal::Benchmark* b) {
    // These loops give 4 sample counts × 2 sizes × 2 scales × 2 bar kinds, which makes 32 argument
    // sets.
    for (int n : {1, 4800, 32600, 261000})  // 1: the chart without its bars
        for (auto [w, h] : {std::pair{800, 400}, std::pair{1920, 500}})
            for (int log : {0, 1})
                for (int plain : {0, 1}) b->Args({n, w, h, log, plain});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RedrawChart)->Apply(RedrawArgs);

// A window after a CD scan of n samples.
struct Window {
    velkor::ui::TfrmMain w;
    explicit Window(int n) {
        w.BlerErrorValue = 1;
        w.BlerCDList = std::make_unique<velkor::BlerSampleList>();
        w.BlerCDList->reserve(static_cast<std::size_t>(n));
        const std::vector<double> counts = Counts(n);
        // Each sample lies 75 blocks after the one before it. The second value reads Counts
        // backwards and is divided by 4, so the two series differ.
        for (int i = 0; i < n; ++i)
            w.BlerCDList->push_back({i * 75, static_cast<int32_t>(counts[static_cast<std::size_t>(i)]),
                                     static_cast<int32_t>(counts[static_cast<std::size_t>(n - 1 - i)]) / 4});
        w.resize(1280, 720);
        // Showing the window and pumping events finishes its layout before anything is measured.
        w.show();
        QApplication::processEvents();
    }
};

void BM_RebuildChart(benchmark::State& state) {
    Window win(static_cast<int>(state.range(0)));
    // Only the call with true is timed. The memory counters below are read after one further call
    // with false.
    for (auto _ : state) win.w.RebuildChart(0, true);
    win.w.RebuildChart(0, false);
    const double listBytes = static_cast<double>(win.w.BlerCDList->capacity() * sizeof(velkor::BlerSample));
    const double seriesBytes = static_cast<double>(win.w.BLERSeries1->MemoryBytes() + win.w.BLERSeries2->MemoryBytes());
    state.counters["list_MB"] = listBytes / 1e6;
    state.counters["series_MB"] = seriesBytes / 1e6;
    state.counters["total_MB"] = (listBytes + seriesBytes) / 1e6;
}
BENCHMARK(BM_RebuildChart)->Arg(261000)->Unit(benchmark::kMillisecond);

void BM_DeleteHighest(benchmark::State& state) {
    Window win(static_cast<int>(state.range(0)));
    win.w.RebuildChart(0, true);
    win.w.RebuildChart(0, false);
    win.w.lblTotC20->setText(QStringLiteral("100000000"));
    // Every iteration deletes again on the same window, so each round after the first starts from
    // the state the previous one left.
    for (auto _ : state) win.w.cmdDelHighestC20Click();
}
BENCHMARK(BM_DeleteHighest)->Arg(261000)->Unit(benchmark::kMillisecond);

void BM_RemoveSpike(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Window win(n);
    (*win.w.BlerCDList)[static_cast<std::size_t>(n / 2)] = {0, 500, 500};
    for (auto _ : state) {
        // The charts are rebuilt outside the timing before each round, so only RemoveSpike is
        // measured.
        state.PauseTiming();
        win.w.RebuildChart(0, true);
        win.w.RebuildChart(0, false);
        state.ResumeTiming();
        win.w.RemoveSpike();
    }
}
BENCHMARK(BM_RemoveSpike)->Arg(261000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // This is called before the QApplication exists, because it may set QT_QPA_PLATFORM, which the
    // application reads when it is constructed.
    const velkor::SimulationSetup machine = velkor::bench::UseBenchMachine("dvdwriter:cd-rom");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

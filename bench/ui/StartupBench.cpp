// Start-up to the shown main window on four simulated drives, as the program starts with
// VELKOR_SIMULATE: the splash, the drive object and its discovery, the drive lines, the
// settings, the disc description and the first layout. The simulated drives run on the real clock here, as in the program.
#include "BenchMachine.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_StartUpToShownWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto w = std::make_unique<velkor::ui::TfrmMain>();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->isVisible());
        // The end (settings written) is not part of the start.
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    const velkor::SimulationSetup machine =
        velkor::bench::UseBenchMachine("dvdwriter:dvd+r-dl,cdrw:cdr-blank,dvdrom:dvd-rom,combo:cd-rom");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The read transfer-rate test over a whole dual-layer DVD on the simulated drive: how long the
// worker takes in wall time for its ~130 000 reads and 325 timed runs, with the window's side
// reduced to counting what it is handed. CPU time is the process's: the worker thread does the
// work.
#include <benchmark/benchmark.h>

#include "BenchDrive.h"
#include "engines/PerfThread.h"

namespace velkor {
namespace {

void DualLayerDvdReadRate(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchDrive bench(*DiscProfile("dvd-rom"));
        PerfParam param;
        param.TestKind = ptTxRate;
        param.EndLBA = bench.drive->Disc().Capacity;
        if (!bench.Run<PerfThread>(state, param)) break;

        state.counters["points"] = double(bench.reporter.Points);
        state.counters["hand_overs"] = double(bench.reporter.HandOvers);
        state.counters["drive_commands"] = double(bench.drive->Log().size());
        state.counters["virtual_s"] = bench.VirtualSeconds();
        state.ResumeTiming();
    }
}
BENCHMARK(DualLayerDvdReadRate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace velkor

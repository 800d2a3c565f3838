// The ADIP reading scan of a dual-layer DVD+R on the simulated drive: how long the worker takes
// in wall time for its samples (position polls, counters, hand-overs, live chart points), with
// the window's side reduced to counting what it is handed. The scan covers layer 0: the
// simulated pickup, like a drive's, does not cross to layer 1 without a layer jump, which the
// ADIP scan does not make. CPU time is the process's: the worker thread does the work.
#include <benchmark/benchmark.h>

#include "BenchDrive.h"
#include "engines/AtipThread.h"

namespace velkor {
namespace {

void DualLayerAdipScan(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchDrive bench(*DiscProfile("dvd+r-dl"));
        AtipSampleList samples;
        AtipParam param;
        param.List = &samples;
        param.RealTime = 1;
        param.EndLBA = bench.drive->Disc().Layer0Size;
        if (!bench.Run<AtipThread>(state, param)) break;

        state.counters["samples"] = double(samples.size());
        state.counters["points"] = double(bench.reporter.Points);
        state.counters["drive_commands"] = double(bench.drive->Log().size());
        state.counters["virtual_s"] = bench.VirtualSeconds();
        state.counters["list_MB"] = double(samples.capacity() * sizeof(AtipSample)) / 1e6;
        state.ResumeTiming();
    }
}
BENCHMARK(DualLayerAdipScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace velkor

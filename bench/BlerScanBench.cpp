// The disc-quality scan over whole discs on the simulated drive: a dual-layer DVD+R with the
// sums 1/1 (combined records) and 8/1 (PI and PIF lists apart), and an 80-minute CD-R on a drive
// that scans by itself. The drive's time is virtual, so wall and CPU time are the program's
// own work: polls, sums, records and hand-overs, with the window's side reduced to counting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>

#include "BenchDrive.h"
#include "drive/OpCodes.h"
#include "engines/BlerThread.h"

namespace velkor {
namespace {

DiscModel Cd80() {
    DiscModel d = *DiscProfile("cdr");
    d.RecordedEnd = d.Capacity;
    d.Tracks.resize(1);
    d.Tracks[0].Size = d.Capacity;
    return d;
}

template <typename T>
double Bytes(const std::vector<T>& list) {
    return double(list.capacity() * sizeof(T));
}

void Scan(benchmark::State& state, const DiscModel& disc, int16_t piSum, int16_t poSum) {
    int64_t polls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchDrive bench(disc);
        std::atomic<int32_t> samples{0}, errors{0};
        BlerSampleList cd, pipo;
        BlerSingleSampleList pi, po;
        BlerParam param;
        param.SampleCount = &samples;
        param.ErrorCount = &errors;
        param.CDList = &cd;
        param.PIPOList = &pipo;
        param.PIList = &pi;
        param.POList = &po;
        param.PIPOSum = std::min(piSum, poSum);
        param.PISum = piSum;
        param.POSum = poSum;
        param.EndLBA = bench.drive->Disc().RecordedEnd;
        if (!bench.Run<BlerThread>(state, param)) break;

        int64_t n = 0;
        for (const SimCommand& c : bench.drive->Log())
            if (SimMatch{opcode::VendorF3, f3::ScanReport}.Matches(c.Cdb) ||
                SimMatch{opcode::VendorDF, df::ScanReport, df_report::Position}.Matches(c.Cdb))
                ++n;
        polls += n;
        state.counters["samples"] = double(samples.load());
        state.counters["hand_overs"] = double(bench.reporter.HandOvers);
        state.counters["list_MB"] = (Bytes(cd) + Bytes(pipo) + Bytes(pi) + Bytes(po)) / 1e6;
        state.counters["virtual_min"] = bench.VirtualSeconds() / 60;
        state.ResumeTiming();
    }
    state.counters["polls_per_s"] = benchmark::Counter(double(polls), benchmark::Counter::kIsRate);
}

void DualLayerDvd(benchmark::State& state) {
    Scan(state, *DiscProfile("dvd+r-dl-full"), int16_t(state.range(0)), int16_t(state.range(1)));
}
BENCHMARK(DualLayerDvd)
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void Cd80Minutes(benchmark::State& state) { Scan(state, Cd80(), 1, 1); }
BENCHMARK(Cd80Minutes)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace velkor

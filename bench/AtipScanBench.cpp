// The ADIP reading scan over a whole dual-layer DVD+R on the simulated drive: how long the
// worker takes in wall time for its ~100 000 samples (position polls, counters, hand-overs, live
// chart points), with the window's side reduced to counting what it is handed.
#include <benchmark/benchmark.h>

#include "CountingReporter.h"
#include "drive/AtapiDevice.h"
#include "engines/AtipThread.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

void DualLayerAdipScan(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SimMachine machine;
        auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"),
                                      *DiscProfile("dvd+r-dl"));
        AtapiDevice device(InterfaceMode::PassThrough);
        device.SelectDrive(0);
        CountingReporter reporter;
        AtipSampleList samples;
        AtipParam param;
        param.Device = &device;
        param.Reporter = &reporter;
        param.List = &samples;
        param.RealTime = 1;
        param.EndLBA = drive->Disc().Capacity;
        const int64_t startNs = machine.Clock().Ticks();
        state.ResumeTiming();

        AtipThread thread(&param);
        thread.Start();
        thread.WaitFor();

        state.PauseTiming();
        if (reporter.LastStatus != "Done.") state.SkipWithError(("ended with " + reporter.LastStatus).c_str());
        state.counters["samples"] = double(samples.size());
        state.counters["points"] = double(reporter.Points);
        state.counters["drive_commands"] = double(drive->Log().size());
        state.counters["virtual_s"] = double(machine.Clock().Ticks() - startNs) * 1e-9;
        state.counters["list_MB"] = double(samples.capacity() * sizeof(AtipSample)) / 1e6;
        state.ResumeTiming();
    }
}
BENCHMARK(DualLayerAdipScan)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velkor

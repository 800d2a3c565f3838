// The read transfer-rate test over a whole dual-layer DVD on the simulated drive: how long the
// worker takes in wall time for its ~130 000 reads and 325 timed runs, with the window's side
// reduced to counting what it is handed.
#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <string>

#include "CountingReporter.h"
#include "drive/AtapiDevice.h"
#include "engines/EngineReporter.h"
#include "engines/PerfThread.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

void DualLayerDvdReadRate(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SimMachine machine;
        auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"),
                                      *DiscProfile("dvd-rom"));
        AtapiDevice device(InterfaceMode::PassThrough);
        device.SelectDrive(0);
        CountingReporter reporter;
        PerfParam param;
        param.Device = &device;
        param.Reporter = &reporter;
        param.TestKind = ptTxRate;
        param.EndLBA = drive->Disc().Capacity;
        const int64_t startNs = machine.Clock().Ticks();
        state.ResumeTiming();

        PerfThread thread(&param);
        thread.Start();
        thread.WaitFor();

        state.PauseTiming();
        if (reporter.LastStatus != "Done.") state.SkipWithError(("ended with " + reporter.LastStatus).c_str());
        state.counters["points"] = double(reporter.Points);
        state.counters["hand_overs"] = double(reporter.HandOvers);
        state.counters["drive_commands"] = double(drive->Log().size());
        state.counters["virtual_s"] = double(machine.Clock().Ticks() - startNs) * 1e-9;
        state.ResumeTiming();
    }
}
BENCHMARK(DualLayerDvdReadRate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velkor

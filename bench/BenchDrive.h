// What every benchmarked worker runs on: one simulated drive with a disc, the device that speaks
// to it and the window's side reduced to counting.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "CountingReporter.h"
#include "drive/AtapiDevice.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"

namespace velkor {

struct BenchDrive {
    explicit BenchDrive(const DiscModel& disc)
        : drive(machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"), disc)) {
        device.SelectDrive(0);
    }

    // Runs the worker to its end with the timing on; the timing is paused again on return. A
    // worker that did not end with "Done." makes the run an error: the caller then leaves its
    // loop without resuming the timing (the library refuses that after an error).
    template <typename Thread, typename Param>
    bool Run(benchmark::State& state, Param& param) {
        param.Device = &device;
        param.Reporter = &reporter;
        startNs = machine.Clock().Ticks();
        state.ResumeTiming();

        Thread thread(&param);
        thread.Start();
        thread.WaitFor();

        state.PauseTiming();
        if (reporter.LastStatus == "Done.") return true;
        state.SkipWithError(("ended with " + reporter.LastStatus).c_str());
        return false;
    }

    double VirtualSeconds() { return double(machine.Clock().Ticks() - startNs) * 1e-9; }

    SimMachine machine;
    std::shared_ptr<SimDrive> drive;
    AtapiDevice device{InterfaceMode::PassThrough};
    CountingReporter reporter;
    int64_t startNs = 0;
};

}  // namespace velkor

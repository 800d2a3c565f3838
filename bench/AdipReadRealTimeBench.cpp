// The ADIP reading scan (ADER page, Write off) of a written single-layer DVD at the default speed
// (Max) over the range Auto Detect measures, on the steady clock: the simulated drive takes each
// command's time in real time as the program waits for a drive, so the pickup moves on while the
// worker polls. The argument is how long the window's side takes each hand-over in milliseconds
// (0: at once; 20: a window that sets the labels and draws the chart points first), during which
// the worker waits as it does in the program. Reports the wall time to "Done.", the samples and
// the skips (a machine that stalls the worker for tens of milliseconds makes the odd one). Each
// of the four runs takes about half an hour; VELKOR_BENCH_SECONDS stops each scan after that many
// seconds instead, and the time to the end is estimated from the progress made.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "BenchDrive.h"
#include "engines/AtipThread.h"

namespace velkor {
namespace {

// Takes the window's time over each hand-over, counts skips as they are shown, and says when
// the worker ended.
class WindowReporter : public CountingReporter {
public:
    explicit WindowReporter(double handOverMs) : handOverMs_(handOverMs) {}
    void Synchronize(const std::function<void()>& handOver) override {
        CurrentClock().SleepMs(handOverMs_);
        CountingReporter::Synchronize(handOver);
    }
    void SetStatus(const std::string& text) override {
        if (text.rfind("PUH Skipped", 0) == 0) ++Skips;
        CountingReporter::SetStatus(text);
    }
    void ThreadDone(const EngineResult&) override { Ended = true; }

    std::atomic<int64_t> Skips{0};
    std::atomic<bool> Ended{false};

private:
    double handOverMs_;
};

double BoundSeconds() {
    const char* text = std::getenv("VELKOR_BENCH_SECONDS");
    return text ? std::atof(text) : 0.0;
}

void DefaultSpeedRead(benchmark::State& state, const char* discName) {
    const double bound = BoundSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        BenchDrive bench(*DiscProfile(discName));
        SteadyClock steadyClock;
        ScopedClock steady(steadyClock);
        WindowReporter reporter(double(state.range(0)));
        AtipSampleList samples;
        AtipParam param;
        param.Device = &bench.device;
        param.Reporter = &reporter;
        param.List = &samples;
        param.RealTime = 1;
        param.EndLBA = bench.device.GetCapacity();  // what Auto Detect measures: the raw size
        param.Speed = 0.0f;                          // Max, the page's default

        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        state.ResumeTiming();
        AtipThread thread(&param);
        thread.Start();
        while (!reporter.Ended && (bound <= 0 || elapsed() < bound))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        thread.Terminate();
        thread.WaitFor();
        state.PauseTiming();
        const double seconds = elapsed();

        const double reached = samples.empty() ? 0.0 : double(samples.back().LBA) / double(param.EndLBA);
        state.counters["samples"] = double(samples.size());
        state.counters["skips"] = double(reporter.Skips.load());
        state.counters["reached_pct"] = 100.0 * reached;
        state.counters["wall_min"] = seconds / 60;
        state.counters["est_full_min"] = reached > 0 ? seconds / reached / 60 : 0.0;
        if (bound <= 0 && reporter.LastStatus != "Done.") {
            state.SkipWithError(("ended with " + reporter.LastStatus).c_str());
            break;
        }
        state.ResumeTiming();
    }
}

void DvdMinusR(benchmark::State& state) { DefaultSpeedRead(state, "dvd-r"); }
void DvdPlusRClosed(benchmark::State& state) { DefaultSpeedRead(state, "dvd+r-closed"); }
BENCHMARK(DvdMinusR)->Arg(0)->Arg(20)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(DvdPlusRClosed)->Arg(0)->Arg(20)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace velkor

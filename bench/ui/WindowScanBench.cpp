// A whole disc-quality scan through the real main window: the BLER page's start button, the
// worker on its own thread, its labels and status texts crossing to the window's thread and the
// completion that draws the charts. The drive is simulated on the virtual clock, so it answers at
// once and the figure is the window's own cost: the main thread's CPU time per sample (the
// window's sample counter), from the click to the idle window, and that of one more sample. A dual-layer DVD+R with the
// window's sums 8/1 (PI and PIF lists apart), and an 80-minute CD-R on a drive that scans by itself.
#include "BenchMachine.h"
#include "sim/SimDrive.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <memory>
#include <optional>

namespace {

using velkor::DiscModel;

clockid_t g_mainThreadClock;

double MainThreadCpuSeconds() {
    timespec t{};
    clock_gettime(g_mainThreadClock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

DiscModel Cd80() {
    DiscModel d = *velkor::DiscProfile("cdr");
    d.RecordedEnd = d.Capacity;
    d.Tracks.resize(1);
    d.Tracks[0].Size = d.Capacity;
    return d;
}

bool Idle(const velkor::ui::TfrmMain& w) {
    return w.cmdStartTest->isEnabled() && !w.cmdStopTest->isEnabled() && !w.BlerThd;
}

struct ScanCost {
    double Cpu = 0;      // main thread, seconds
    double Samples = 0;  // the window's sample counter
    double Records = 0;  // records in the lists
};

// One scan from the start button to the idle window; nothing when it did not end with samples.
std::optional<ScanCost> RunScan(velkor::ui::TfrmMain& w, uint32_t end) {
    w.txtLBAE0->setText(QString::number(end, 16));
    QApplication::processEvents();
    const double cpuStart = MainThreadCpuSeconds();
    w.cmdStartTest->click();
    QDeadlineTimer deadline(600000);
    while (!Idle(w) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ScanCost cost;
    cost.Cpu = MainThreadCpuSeconds() - cpuStart;
    cost.Samples = double(w.SampleCount->load());
    cost.Records = double(w.BlerCDList->size() + w.BlerPIList->size() + w.BlerPOList->size() + w.BlerPIPOList->size());
    if (!Idle(w) || cost.Samples == 0) return std::nullopt;
    return cost;
}

// The whole disc, timed; then a scan of its first shortEnd sectors, so that the cost of a sample
// can also be told apart from what every scan costs once (start, charts, report).
void Scan(benchmark::State& state, const char* driveProfile, const DiscModel& disc, uint32_t shortEnd) {
    for (auto _ : state) {
        state.PauseTiming();
        velkor::SimMachine machine;
        machine.AddDrive("/dev/sr0", velkor::ScsiAddress{0, 0, 0, 0}, *velkor::DriveProfile(driveProfile), disc);
        QTemporaryDir folder;
        auto w = std::make_unique<velkor::ui::TfrmMain>();
        w->show();
        w->ReportFolder = folder.path();
        w->ShowSummaryRpt = false;
        w->pgFun->setCurrentIndex(0);
        w->optLBAMode0->setChecked(true);
        w->txtLBAS0->setText(QStringLiteral("0"));
        w->txtPISum0->setValue(8);
        w->txtPOSum0->setValue(1);
        state.ResumeTiming();
        const std::optional<ScanCost> whole = RunScan(*w, disc.RecordedEnd);
        state.PauseTiming();
        const std::optional<ScanCost> part = whole ? RunScan(*w, shortEnd) : std::nullopt;
        if (!whole || !part) {
            state.SkipWithError("a scan did not end with samples");
            break;
        }
        state.counters["samples"] = whole->Samples;
        state.counters["records"] = whole->Records;
        state.counters["main_cpu_s"] = whole->Cpu;
        state.counters["main_us_per_sample"] = whole->Cpu * 1e6 / whole->Samples;
        state.counters["main_us_per_record"] = whole->Cpu * 1e6 / whole->Records;
        // What one more sample costs, the scan's fixed part (the short scan's) taken out.
        state.counters["main_us_per_extra_sample"] = (whole->Cpu - part->Cpu) * 1e6 / (whole->Samples - part->Samples);
        state.counters["main_ms_short_scan"] = part->Cpu * 1e3;
        w.reset();
        state.ResumeTiming();
    }
}

void BM_WindowScanDualLayerDvd(benchmark::State& state) {
    Scan(state, "dvdwriter", *velkor::DiscProfile("dvd+r-dl-full"), 0x4000);
}
BENCHMARK(BM_WindowScanDualLayerDvd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WindowScanCd80Minutes(benchmark::State& state) { Scan(state, "cdrw", Cd80(), 0x400); }
BENCHMARK(BM_WindowScanCd80Minutes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The simulated machine of each run replaces the drives; nothing is simulated from the start.
    velkor::bench::UseBenchMachine("none");
    pthread_getcpuclockid(pthread_self(), &g_mainThreadClock);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

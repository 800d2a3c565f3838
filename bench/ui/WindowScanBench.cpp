// A disc-quality scan through the real main window: the BLER page's start button, the worker on
// its own thread, its labels and status texts crossing to the window's thread and the completion
// that draws the charts. The main thread waits in an event loop that sleeps until an event
// comes, as the program's does; the figures are its CPU time (the thread's own clock) per sample
// (the window's sample counter) and its share of one core (that CPU time over the wall time).
// Each run names its regime in the output:
// - zero latency: the drive runs on the virtual clock and answers at once, so the window is as
//   busy as the worker can make it. A whole disc, then a short scan, so that one more sample's
//   cost can be told apart from what every scan costs once (start, charts, report). For
//   regressions.
// - a drive's pace: the drive runs on the steady clock and sleeps each command's modelled time,
//   as the program's simulated drives do, so samples arrive as a drive delivers them: a CD one
//   per second of CD time (about 48 a second at 48x), a DVD one per position poll that found a
//   new ECC block (about 240 a second). A part of the disc, so that a run takes well under a
//   minute; the figures cover the sampling alone (start-up, warm-up and the closing charts
//   apart), a dual-layer disc's also each layer's.
// A dual-layer DVD+R with the window's sums 8/1 (PI and PIF lists apart), and an 80-minute CD-R
// on a drive that scans by itself. Each run is one scan, and a busy machine moves its figures:
// --benchmark_repetitions=N shows their spread.
#include "BenchMachine.h"
#include "sim/SimBus.h"
#include "sim/SimDrive.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"
#include "ui/common/QtMessagePump.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using velkor::DiscModel;
using velkor::ui::TfrmMain;

constexpr int kScanDeadlineMs = 600000;
// The position label follows the pickup at the speed refreshes (every 2200 sectors of a DVD):
// a snapshot counts for layer 0 only while the label is this far before the layer's end.
constexpr uint32_t kLabelLag = 0x2000;
// Fewer samples than this in a measured span give no figure worth printing.
constexpr double kMinSamples = 100;

clockid_t g_mainThreadClock;

double MainThreadCpuSeconds() {
    timespec t{};
    clock_gettime(g_mainThreadClock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Hex(uint32_t lba) { return QString::number(lba, 16).toUpper().toStdString() + "h"; }

DiscModel Cd80() {
    DiscModel d = *velkor::DiscProfile("cdr");
    d.RecordedEnd = d.Capacity;
    d.Tracks.resize(1);
    d.Tracks[0].Size = d.Capacity;
    return d;
}

enum class Regime { ZeroLatency, DrivePace };

// The simulated drive of one run: on the virtual clock (zero latency) or on the steady clock (a
// drive's pace).
class Machine {
public:
    Machine(Regime regime, const char* driveProfile, const DiscModel& disc) {
        const velkor::ScsiAddress address{0, 0, 0, 0};
        if (regime == Regime::ZeroLatency) {
            virtualTime_.emplace();
            virtualTime_->AddDrive("/dev/sr0", address, *velkor::DriveProfile(driveProfile), disc);
            return;
        }
        steadyBus_ = std::make_shared<velkor::SimBus>();
        steadyBus_->AddDrive("/dev/sr0", address, *velkor::DriveProfile(driveProfile))->LoadDisc(disc);
        velkor::InstallDriveBus(steadyBus_);
    }
    ~Machine() {
        if (steadyBus_) velkor::InstallDriveBus(nullptr);
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

private:
    std::optional<velkor::SimMachine> virtualTime_;
    std::shared_ptr<velkor::SimBus> steadyBus_;
};

bool Idle(const TfrmMain& w) {
    return w.cmdStartTest->isEnabled() && !w.cmdStopTest->isEnabled() && !w.BlerThd;
}

// Ends an event loop once the scan ended: at the start button's re-enabling, checked after the
// completion's handling returned.
class ScanEnd final : public QObject {
public:
    ScanEnd(const TfrmMain& w, QEventLoop& loop) : w_(w), loop_(loop) { w.cmdStartTest->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            QMetaObject::invokeMethod(this, [this] { if (Idle(w_)) loop_.quit(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    const TfrmMain& w_;
    QEventLoop& loop_;
};

// The main thread at one moment of a scan.
struct Snapshot {
    double Wall = 0;      // seconds
    double Cpu = 0;       // main thread, seconds
    double Samples = 0;   // the window's sample counter
    uint32_t Shown = 0;   // the LBA the position label shows (a DVD's, in decimal)
};

struct ScanCost {
    double Cpu = 0;      // main thread, seconds, from the click to the idle window
    double Wall = 0;     // seconds, the same span
    double Samples = 0;  // the window's sample counter
    double Records = 0;  // records in the lists
    std::vector<Snapshot> Snapshots;  // the drive's-pace runs only
};

// Notes the main thread's state whenever the position label is painted: the window paints it
// as the scan moves on, so the benchmark adds no wake of its own to what it measures.
class SnapshotAtPaint final : public QObject {
public:
    SnapshotAtPaint(const TfrmMain& w, std::vector<Snapshot>& into) : w_(w), into_(into) {
        w.lblCurPos0->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            into_.push_back({WallSeconds(), MainThreadCpuSeconds(), double(w_.SampleCount->load()),
                             w_.lblCurPos0->text().toUInt()});
        return QObject::eventFilter(watched, event);
    }

private:
    const TfrmMain& w_;
    std::vector<Snapshot>& into_;
};

// One scan of start..end from the start button to the idle window; nothing when it did not end
// with samples.
std::optional<ScanCost> RunScan(TfrmMain& w, uint32_t start, uint32_t end, bool snapshots) {
    w.txtLBAS0->setText(QString::number(start, 16));
    w.txtLBAE0->setText(QString::number(end, 16));
    QApplication::processEvents();
    ScanCost cost;
    QEventLoop loop;
    ScanEnd scanEnd(w, loop);
    QTimer::singleShot(kScanDeadlineMs, &loop, &QEventLoop::quit);
    std::optional<SnapshotAtPaint> snapshot;
    if (snapshots) snapshot.emplace(w, cost.Snapshots);

    const double wallStart = WallSeconds();
    const double cpuStart = MainThreadCpuSeconds();
    w.cmdStartTest->click();
    if (!Idle(w)) loop.exec();
    cost.Cpu = MainThreadCpuSeconds() - cpuStart;
    cost.Wall = WallSeconds() - wallStart;
    cost.Samples = double(w.SampleCount->load());
    cost.Records = double(w.BlerCDList->size() + w.BlerPIList->size() + w.BlerPOList->size() + w.BlerPIPOList->size());
    if (!Idle(w) || cost.Samples == 0) return std::nullopt;
    return cost;
}

// A span of the sampling between two snapshots.
struct Span {
    double Cpu = 0;
    double Wall = 0;
    double Samples = 0;
    double Paints = 0;  // of the position label
    double UsPerSample() const { return Cpu * 1e6 / Samples; }
    double CoreSharePct() const { return Cpu * 100 / Wall; }
    double PerSecond() const { return Samples / Wall; }
};

// The snapshots taken while samples came in: after the first sample, before the last.
std::vector<Snapshot> Sampling(const ScanCost& scan) {
    std::vector<Snapshot> kept;
    for (const Snapshot& s : scan.Snapshots)
        if (s.Samples > 0 && s.Samples < scan.Samples) kept.push_back(s);
    return kept;
}

// The span over the snapshots that keep(s) holds for, from the first to the last such; nothing
// when it holds fewer than minSamples samples.
template <typename Keep>
std::optional<Span> SpanWhere(const std::vector<Snapshot>& snapshots, Keep keep, double minSamples) {
    const Snapshot* first = nullptr;
    const Snapshot* last = nullptr;
    double paints = 0;
    for (const Snapshot& s : snapshots) {
        if (!keep(s)) continue;
        if (first) ++paints;
        else first = &s;
        last = &s;
    }
    if (!first) return std::nullopt;
    const Span span{last->Cpu - first->Cpu, last->Wall - first->Wall, last->Samples - first->Samples, paints};
    if (span.Samples < minSamples) return std::nullopt;
    return span;
}

// One run's drive and the window on it (which goes first).
struct Run {
    Run(Regime regime, const char* driveProfile, const DiscModel& disc)
        : machine(regime, driveProfile, disc), w(std::make_unique<TfrmMain>()) {
        w->show();
        w->ReportFolder = folder.path();
        w->ShowSummaryRpt = false;
        w->pgFun->setCurrentIndex(0);
        w->optLBAMode0->setChecked(true);
        w->txtPISum0->setValue(8);
        w->txtPOSum0->setValue(1);
    }
    Machine machine;
    QTemporaryDir folder;
    std::unique_ptr<TfrmMain> w;
};

// Zero latency: the whole disc, timed; then a scan of its first shortEnd sectors.
void ZeroLatency(benchmark::State& state, const char* driveProfile, const DiscModel& disc, uint32_t shortEnd) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Run> run(std::in_place, Regime::ZeroLatency, driveProfile, disc);
        TfrmMain& w = *run->w;
        state.ResumeTiming();
        const std::optional<ScanCost> whole = RunScan(w, 0, disc.RecordedEnd, false);
        state.PauseTiming();
        const std::optional<ScanCost> part = whole ? RunScan(w, 0, shortEnd, false) : std::nullopt;
        if (!whole || !part) {
            state.SkipWithError("a scan did not end with samples");
            break;
        }
        state.counters["samples"] = whole->Samples;
        state.counters["records"] = whole->Records;
        state.counters["main_cpu_s"] = whole->Cpu;
        state.counters["main_us_per_sample"] = whole->Cpu * 1e6 / whole->Samples;
        state.counters["main_us_per_record"] = whole->Cpu * 1e6 / whole->Records;
        state.counters["core_share_pct"] = whole->Cpu * 100 / whole->Wall;
        // What one more sample costs, the scan's fixed part (the short scan's) taken out.
        state.counters["main_us_per_extra_sample"] = (whole->Cpu - part->Cpu) * 1e6 / (whole->Samples - part->Samples);
        state.counters["main_ms_short_scan"] = part->Cpu * 1e3;
        state.SetLabel("regime: zero latency (virtual clock, the drive answers at once), whole disc");
        run.reset();
        state.ResumeTiming();
    }
}

// A drive's pace: a scan of start..end in real time, measured over its sampling. layer0: where
// a dual-layer disc's layer 1 begins (0: one layer); a range across it gives each layer's cost.
void DrivePace(benchmark::State& state, const char* driveProfile, const DiscModel& disc, uint32_t start,
               uint32_t end, uint32_t layer0) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Run> run(std::in_place, Regime::DrivePace, driveProfile, disc);
        TfrmMain& w = *run->w;
        state.ResumeTiming();
        const std::optional<ScanCost> scan = RunScan(w, start, end, true);
        state.PauseTiming();
        const std::vector<Snapshot> sampling = scan ? Sampling(*scan) : std::vector<Snapshot>{};
        const std::optional<Span> span = SpanWhere(sampling, [](const Snapshot&) { return true; }, kMinSamples);
        if (!scan || !span) {
            state.SkipWithError("the scan did not sample long enough to be measured");
            break;
        }
        state.counters["samples"] = scan->Samples;
        state.counters["samples_per_s"] = span->PerSecond();
        state.counters["main_us_per_sample"] = span->UsPerSample();
        state.counters["core_share_pct"] = span->CoreSharePct();
        // About 1 on a CD (the labels change at every sample); fewer would mean that one paint
        // covers several samples.
        state.counters["pos_paints_per_sample"] = span->Paints / span->Samples;
        state.counters["main_ms_whole_scan"] = scan->Cpu * 1e3;
        std::string label = "regime: drive's pace (steady clock, the drive takes each command's modelled time), LBA " +
                            Hex(start) + "-" + Hex(end) + "; per sample over the sampling only";
        if (layer0) {
            const auto inLayer0 = [layer0](const Snapshot& s) { return s.Shown + kLabelLag < layer0; };
            const auto inLayer1 = [layer0](const Snapshot& s) { return s.Shown >= layer0; };
            const std::optional<Span> l0 = SpanWhere(sampling, inLayer0, kMinSamples);
            const std::optional<Span> l1 = SpanWhere(sampling, inLayer1, kMinSamples);
            if (!l0 || !l1) {
                state.SkipWithError("the scan did not sample long enough in each layer");
                break;
            }
            state.counters["L0_samples"] = l0->Samples;
            state.counters["L1_samples"] = l1->Samples;
            state.counters["L0_us_per_sample"] = l0->UsPerSample();
            state.counters["L1_us_per_sample"] = l1->UsPerSample();
            state.counters["L0_core_share_pct"] = l0->CoreSharePct();
            state.counters["L1_core_share_pct"] = l1->CoreSharePct();
            label += ", across the layer jump at " + Hex(layer0);
        }
        state.SetLabel(label);
        run.reset();
        state.ResumeTiming();
    }
}

DiscModel DualLayer() { return *velkor::DiscProfile("dvd+r-dl-full"); }

void BM_WindowScanDualLayerDvd_ZeroLatency(benchmark::State& state) {
    ZeroLatency(state, "dvdwriter", DualLayer(), 0x4000);
}
BENCHMARK(BM_WindowScanDualLayerDvd_ZeroLatency)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WindowScanCd80Minutes_ZeroLatency(benchmark::State& state) { ZeroLatency(state, "cdrw", Cd80(), 0x400); }
BENCHMARK(BM_WindowScanCd80Minutes_ZeroLatency)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 64 Ki sectors either side of the layer jump: some 6 s of sampling in each layer after the
// drive's 10 s warm-up.
void BM_WindowScanDualLayerDvd_DrivePace(benchmark::State& state) {
    const DiscModel disc = DualLayer();
    DrivePace(state, "dvdwriter", disc, disc.Layer0Size - 0x10000, disc.Layer0Size + 0x10000, disc.Layer0Size);
}
BENCHMARK(BM_WindowScanDualLayerDvd_DrivePace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The outer 18%, where the drive reads at 48x and more: some 17 s of sampling after its 6 s of
// settling.
void BM_WindowScanCd80Minutes_DrivePace(benchmark::State& state) {
    const DiscModel disc = Cd80();
    DrivePace(state, "cdrw", disc, 0x48000, disc.RecordedEnd, 0);
}
BENCHMARK(BM_WindowScanCd80Minutes_DrivePace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The simulated machine of each run replaces the drives; nothing is simulated from the start.
    velkor::bench::UseBenchMachine("none");
    pthread_getcpuclockid(pthread_self(), &g_mainThreadClock);
    QApplication app(argc, argv);
    velkor::ui::InstallQtMessagePump();  // as the program does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

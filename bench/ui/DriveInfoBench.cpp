// One whole query of the drive information window on a simulated DVD writer that runs on the
// real clock, as the program runs with VELKOR_SIMULATE: the wall time against the time the drive
// itself took (the sum of the modelled durations of the commands it answered). Whatever lies
// between the two is the program's own. Regime: a drive's pace (the drive sleeps each command's
// modelled time), the window's own event loop pumping as in the program.
#include "BenchMachine.h"
#include "sim/SimDrive.h"
#include "ui/main/TfrmMain.h"
#include "ui/common/QtMessagePump.h"
#include "ui/tools/TDriveInfo.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

velkor::SimulationSetup* g_machine = nullptr;

void BM_DriveInfoQuery(benchmark::State& state) {
    // The main window as its owner, as the program opens it.
    velkor::ui::TfrmMain main;
    QApplication::processEvents();
    const std::shared_ptr<velkor::SimDrive> drive = g_machine->Bus->DriveAt("/dev/sr0");
    // The program's drives keep only their last commands; a query sends more, and the drive
    // time must count every one.
    drive->LimitLog(0);
    velkor::ui::TDriveInfo window(&main);
    window.SetDevice(main.Device.get());
    window.show();
    QApplication::processEvents();

    double wall = 0, driveTime = 0, commands = 0;
    for (auto _ : state) {
        drive->ClearLog();
        const auto start = std::chrono::steady_clock::now();
        window.cmdQueryClick();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::vector<velkor::SimCommand> log = drive->Log();
        commands += static_cast<double>(log.size());
        for (const velkor::SimCommand& c : log) driveTime += c.Seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["commands"] = commands / n;
    state.counters["wall_s"] = wall / n;
    state.counters["drive_s"] = driveTime / n;
    state.counters["wall_per_drive"] = driveTime > 0 ? wall / driveTime : 0;
    state.SetLabel("regime: drive's pace, every command's drive time counted");
}
BENCHMARK(BM_DriveInfoQuery)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    velkor::SimulationSetup machine = velkor::bench::UseBenchMachine("dvdwriter:dvd-rom");
    g_machine = &machine;
    QApplication app(argc, argv);
    velkor::ui::InstallQtMessagePump();  // the window pumps events during its query, as in the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

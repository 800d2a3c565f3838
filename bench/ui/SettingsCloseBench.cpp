// The settings the main window writes at its close: flushes, renames and time of the close's
// settings step (TfrmMain::SaveSettings, as the close runs it) against the same helper calls
// made one value at a time, each its own replacement of the file, as the close wrote them
// before it gathered them into one change. Also the whole close (the window's destruction).
//
// Regimes, named in each label: "disk's own flush" (the settings file lies in the temporary
// folder; the label names its file system), and "flush +100 ms" (a disk whose flush takes
// 100 ms: each fsync of the process waits that long after the real one).
#include "BenchMachine.h"
#include "drive/OSInfo.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<long> g_fsyncs{0};
std::atomic<long> g_renames{0};
std::atomic<int> g_extraFlushMs{0};

}  // namespace

// The program's code is linked into this executable, so its fsync and renameat calls come here:
// counted, done by the kernel, and in the slow-disk regime followed by the disk's wait.
extern "C" int fsync(int fd) {
    ++g_fsyncs;
    const long result = ::syscall(SYS_fsync, fd);
    if (const int ms = g_extraFlushMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return static_cast<int>(result);
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) noexcept {
    ++g_renames;
    return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, 0));
}

namespace {

constexpr char kApp[] = "Velkor";

std::filesystem::path RegistryFile() { return std::getenv("VELKOR_REGISTRY"); }

std::string FileSystemOf(const std::filesystem::path& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return "unknown file system";
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53: return "ext4";
        case 0x01021994: return "tmpfs: fsync does nothing";
        case 0x58465342: return "xfs";
        case 0x9123683E: return "btrfs";
        case 0x794C7630: return "overlayfs";
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "file system 0x%lx", static_cast<unsigned long>(fs.f_type));
            return text;
        }
    }
}

std::string Regime(int extraFlushMs) {
    const std::filesystem::path folder = RegistryFile().parent_path();
    std::string regime = extraFlushMs == 0 ? "disk's own flush" : "flush +" + std::to_string(extraFlushMs) + " ms";
    return "regime: " + regime + ", settings in " + folder.string() + " (" + FileSystemOf(folder) + ")";
}

// One value the close writes.
struct Written {
    std::string Name;
    bool Text = false;
    std::string String;
    int Number = 0;
};

// What window's close writes, in the file's order: its settings step run once into a file of
// its own, read back through the helpers.
std::vector<Written> ValuesTheCloseWrites(velkor::ui::TfrmMain& window) {
    const std::filesystem::path real = RegistryFile();
    const std::filesystem::path scratch = real.parent_path() / "close-values";
    std::filesystem::remove(scratch);
    ::setenv("VELKOR_REGISTRY", scratch.c_str(), 1);
    window.SaveSettings();
    std::vector<Written> values;
    std::ifstream file(scratch);
    // Value lines: V, key, name, type, bytes.
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string record, key, name, type;
        if (!std::getline(fields, record, '\t') || record != "V" || !std::getline(fields, key, '\t') ||
            !std::getline(fields, name, '\t') || !std::getline(fields, type, '\t'))
            continue;
        Written w;
        w.Name = name;
        w.Text = type == "sz";
        if (w.Text) w.String = velkor::OSInfo::ReadStr(kApp, name, "");
        else w.Number = velkor::OSInfo::ReadInt(kApp, name, 0);
        values.push_back(std::move(w));
    }
    ::setenv("VELKOR_REGISTRY", real.c_str(), 1);
    std::filesystem::remove(scratch);
    return values;
}

// Sets the slow-disk wait for its life.
struct FlushRegime {
    explicit FlushRegime(int ms) { g_extraFlushMs = ms; }
    ~FlushRegime() { g_extraFlushMs = 0; }
};

void Report(benchmark::State& state, long fsyncs, long renames, int extraFlushMs) {
    const double n = static_cast<double>(state.iterations());
    state.counters["fsync"] = static_cast<double>(fsyncs) / n;
    state.counters["renames"] = static_cast<double>(renames) / n;
    state.SetLabel(Regime(extraFlushMs));
}

// args: gathered (1: the window's settings step as the close runs it; 0: the same values, one
// helper call and one replacement each), the regime's extra flush time in ms.
void BM_CloseSettings(benchmark::State& state) {
    const bool gathered = state.range(0) != 0;
    const int extraFlushMs = static_cast<int>(state.range(1));
    velkor::ui::TfrmMain window;
    QApplication::processEvents();
    const std::vector<Written> values = ValuesTheCloseWrites(window);
    window.SaveSettings();  // the file as a close leaves it, so that every round replaces the same
    long fsyncs = 0, renames = 0;
    {
        const FlushRegime regime(extraFlushMs);
        for (auto _ : state) {
            const long syncedBefore = g_fsyncs, renamedBefore = g_renames;
            if (gathered) {
                window.SaveSettings();
            } else {
                for (const Written& w : values) {
                    if (w.Text) velkor::OSInfo::WriteStr(kApp, w.Name, w.String);
                    else velkor::OSInfo::WriteInt(kApp, w.Name, w.Number);
                }
            }
            fsyncs += g_fsyncs - syncedBefore;
            renames += g_renames - renamedBefore;
        }
    }
    Report(state, fsyncs, renames, extraFlushMs);
    state.counters["values"] = static_cast<double>(values.size());
}
BENCHMARK(BM_CloseSettings)
    ->ArgNames({"gathered", "extra_flush_ms"})
    ->ArgsProduct({{0, 1}, {0}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CloseSettings)
    ->ArgNames({"gathered", "extra_flush_ms"})
    ->ArgsProduct({{0, 1}, {100}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole close: the window's destruction, its settings step included.
void BM_WindowClose(benchmark::State& state) {
    const int extraFlushMs = static_cast<int>(state.range(0));
    long fsyncs = 0, renames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<velkor::ui::TfrmMain>();
        QApplication::processEvents();
        const FlushRegime regime(extraFlushMs);
        const long syncedBefore = g_fsyncs, renamedBefore = g_renames;
        state.ResumeTiming();
        window.reset();
        state.PauseTiming();
        fsyncs += g_fsyncs - syncedBefore;
        renames += g_renames - renamedBefore;
        state.ResumeTiming();
    }
    Report(state, fsyncs, renames, extraFlushMs);
}
BENCHMARK(BM_WindowClose)
    ->ArgName("extra_flush_ms")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const velkor::SimulationSetup machine = velkor::bench::UseBenchMachine("dvdwriter:dvd+r-dl");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Saving a whole scan's result: the comma-separated and raw files of 261 000 samples (a full
// CD at one sample per 75 blocks), and the picture of a page with that many bars. Runs
// offscreen; files go to a temporary folder.
#include "BenchMachine.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A window after a CD scan of n samples, its charts rebuilt.
struct Window {
    velkor::ui::TfrmMain w;
    QTemporaryDir dir;
    explicit Window(int n) {
        std::mt19937 random(7);
        w.BlerCDList = std::make_unique<velkor::BlerSampleList>();
        w.BlerCDList->reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            w.BlerCDList->push_back({i * 75, static_cast<int32_t>(random() % 400), static_cast<int32_t>(random() % 3)});
        w.LastTestPage = 0;
        w.resize(1280, 720);
        w.show();
        QApplication::processEvents();
        w.RebuildChart(0, true);
        w.RebuildChart(0, false);
    }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

void BM_SaveCsv(benchmark::State& state) {
    Window win(static_cast<int>(state.range(0)));
    for (auto _ : state) win.w.SaveCsv(0, win.File("scan.csv"));
}
BENCHMARK(BM_SaveCsv)->Arg(261000)->Unit(benchmark::kMillisecond);

void BM_SaveRaw(benchmark::State& state) {
    Window win(static_cast<int>(state.range(0)));
    for (auto _ : state) win.w.SaveRaw(0, win.File("scan.raw"));
}
BENCHMARK(BM_SaveRaw)->Arg(261000)->Unit(benchmark::kMillisecond);

// filter index 1 PNG, 2 BMP, 3 JPEG
void BM_SavePicture(benchmark::State& state) {
    Window win(static_cast<int>(state.range(0)));
    const int index = static_cast<int>(state.range(1));
    for (auto _ : state) win.w.SavePicture(0, index, win.File(index == 1 ? "scan.png" : index == 2 ? "scan.bmp" : "scan.jpg"));
    state.SetLabel(index == 1 ? "PNG" : index == 2 ? "BMP" : "JPEG");
}
BENCHMARK(BM_SavePicture)->Args({261000, 1})->Args({261000, 2})->Args({261000, 3})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const velkor::SimulationSetup machine = velkor::bench::UseBenchMachine("cdrw:cdr");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

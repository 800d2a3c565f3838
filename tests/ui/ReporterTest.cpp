#include "support/MainWindowFixture.h"

#include "ui/ChartSeries.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

#include <qcustomplot.h>

#include <atomic>
#include <thread>

namespace velkor::test {
namespace {

class ReporterTest : public MainWindowTest {
protected:
    ReporterTest() { MakeWindow(); }

    // Runs the window's event loop until done is set (bounded, so a fault fails instead of hanging).
    static void RunUntil(const std::atomic<bool>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(ReporterTest, AWorkersReportsReachThePageOnTheWindowsThread) {
    ui::TfrmMain& w = *window_;
    EngineReporter* bler = w.Reporter(0);
    EngineReporter* atip = w.Reporter(1);
    EngineReporter* perf = w.Reporter(2);
    ASSERT_TRUE(bler && atip && perf);
    EXPECT_EQ(w.Reporter(3), nullptr);

    std::atomic<bool> done{false};
    bool labelSetOnWindowThread = false;
    std::thread worker([&] {
        bler->Synchronize([&] {
            labelSetOnWindowThread = QThread::currentThread() == w.thread();
            bler->SetLabel(label::CurC1, "12");
            bler->SetLabel(label::Progress, "42.5");
        });
        perf->Synchronize([&] { perf->SetLabel(label::TxAvg, "7.9"); });
        atip->SetStatus("Scanning ...");
        atip->AddChartPoint(1, 4.0, "00:02:00", 0x0000FF);  // blue as the engines give it
        atip->AddChartPoint(2, 1.0, "00:02:00", 0xFF0000);
        perf->AddChartPoint(1, 8.5, "01", 0xFF0000);
        atip->Synchronize([&] { done = true; });
    });
    RunUntil(done);
    worker.join();

    EXPECT_TRUE(labelSetOnWindowThread);
    EXPECT_EQ(w.lblCurC10->text(), QStringLiteral("12"));
    EXPECT_EQ(w.lblProgress0->text(), QStringLiteral("42.5"));
    EXPECT_EQ(w.lblTxAvg->text(), QStringLiteral("7.9"));
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Scanning ..."));
    ASSERT_EQ(w.ATIPSeries1->Count(), 1);
    EXPECT_EQ(w.ATIPSeries1->At(0).Color, 0xFF0000u);  // 0x00BBGGRR
    EXPECT_EQ(w.ATIPSeries1->Label(0), QStringLiteral("00:02:00"));
    EXPECT_EQ(w.ATIPSeries2->Value(0), 1.0);
    EXPECT_EQ(w.PERFSeries->dataCount(), 1);
}

TEST_F(ReporterTest, AfterClosingAHandOverReturnsWithoutRunning) {
    ui::TfrmMain& w = *window_;
    w.CloseHandOvers();
    bool ran = false;
    std::thread worker([&] { w.Reporter(0)->Synchronize([&] { ran = true; }); });
    worker.join();  // returns although the window's loop never ran
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace velkor::test

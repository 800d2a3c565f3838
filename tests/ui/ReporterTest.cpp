/*
 * Checks how the window's reporters carry engine output onto its pages. There is one reporter for
 * each test page (BLER, ATER/ADER, performance), and it sets labels, the status panel and chart
 * points. Synchronize runs a callable on the window's thread, unless the handovers have been
 * closed, in which case it returns without running it. A label that the page does not show goes to
 * a replaceable miss handler instead. The last test runs a real BLER thread against the simulated
 * CD-R and checks what its completion leaves on the page.
 */
#include "support/MainWindowFixture.h"

#include "drive/AtapiDevice.h"
#include "engines/BlerThread.h"
#include "support/QtWait.h"
#include "ui/charts/ChartSeries.h"
#include "ui/main/PageReporter.h"
#include "ui/results/TestPage.h"

#include <QLabel>
#include <QThread>

#include <qcustomplot.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>
#include <thread>

namespace velkor::test {
namespace {

class ReporterTest : public MainWindowTest {
protected:
    ReporterTest() {
        AddDrive("dvdwriter", "cdr");  // C1 2 / C2 0; 35 / 2 from LBA 200000 on
        MakeWindow();
    }

};

// Only pages 0 to 2 have a reporter, so 3 gives null. The worker mixes synchronized calls with
// direct ones. The final Synchronize sets done, and the checks expect every earlier call to have
// reached the window by then.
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
        // The first argument picks the series, so these points land in ATIPSeries1 and
        // ATIPSeries2. The colour's byte order is swapped on the way: the 0x0000FF passed here is
        // stored as 0xFF0000.
        atip->AddChartPoint(1, 4.0, "00:02:00", 0x0000FF);  // blue as the engines give it
        atip->AddChartPoint(2, 1.0, "00:02:00", 0xFF0000);
        perf->AddChartPoint(1, 8.5, "01", 0xFF0000);
        atip->Synchronize([&] { done = true; });
    });
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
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

// The names each page's engines write (the window's thread may write them directly).
TEST_F(ReporterTest, EveryLabelAnEngineWritesIsOnItsPage) {
    // Each name is written with a text unique to its page and name, such as p0lblCurC1. It is then
    // looked for by searching every QLabel of the window. The BLER page shows the scan labels plus
    // Sampling and Errors, and ATER/ADER shows the scan set alone.
    ui::TfrmMain& w = *window_;
    const std::vector<std::string_view> scan = {label::CurC1, label::CurC2, label::AvgC1,     label::AvgC2,
                                                label::TotC1, label::TotC2, label::CurSpeedX, label::CurPos,
                                                label::Progress};
    std::vector<std::string_view> bler = scan;
    bler.insert(bler.end(), {label::Sampling, label::Errors});
    const std::vector<std::string_view> perf = {
        label::TxStart, label::TxCur,   label::TxEnd,   label::TxAvg,   label::RandMax, label::RandAvg, label::Max13,
        label::Avg13,   label::FullMax, label::FullAvg, label::LTLMax,  label::LTLAvg,  label::Progress};
    const std::pair<int, std::vector<std::string_view>> pages[] = {
        {ui::test_page::Bler, bler}, {ui::test_page::Atip, scan}, {ui::test_page::Performance, perf}};
    for (const auto& [page, names] : pages) {
        for (std::string_view name : names) {
            const std::string text = "p" + std::to_string(page) + std::string(name);
            w.Reporter(page)->SetLabel(name, text);
            const QString shown = QString::fromStdString(text);
            const QList<QLabel*> labels = w.findChildren<QLabel*>();
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == shown; }))
                << "page " << page << ": " << name;
        }
    }
}

// Kept at namespace scope so that the miss handler, a lambda without captures, can record into it.
std::vector<std::string> missedLabels;

// A scan label sent to the performance page and a name that no page has both reach the handler, in
// call order. The previous handler is restored before the check so that later tests keep it.
TEST_F(ReporterTest, AWriteToALabelThePageDoesNotShowIsReported) {
    missedLabels.clear();
    const auto previous =
        ui::PageReporter::SetMissHandler([](std::string_view name) { missedLabels.emplace_back(name); });
    window_->Reporter(ui::test_page::Performance)->SetLabel(label::CurC1, "1");  // a scan's label
    window_->Reporter(ui::test_page::Bler)->SetLabel("lblNoSuch", "2");
    ui::PageReporter::SetMissHandler(previous);
    EXPECT_EQ(missedLabels, (std::vector<std::string>{"lblCurC1", "lblNoSuch"}));
}

// After CloseHandOvers, the worker's Synchronize returns and the join finishes without the window
// processing any event. The callable is dropped unrun.
TEST_F(ReporterTest, AfterClosingAHandOverReturnsWithoutRunning) {
    ui::TfrmMain& w = *window_;
    w.CloseHandOvers();
    bool ran = false;
    std::thread worker([&] { w.Reporter(0)->Synchronize([&] { ran = true; }); });
    worker.join();  // returns although the window's loop never ran
    EXPECT_FALSE(ran);
}

// The device is replaced by a pass-through one on drive 0, and the parameters point at the
// window's own lists, counters and BLER reporter. The range 199500 to 201000 crosses LBA 200000,
// so the last sample shows 35 and 2. The first label is 199500 + 150 = 199650 frames, which is
// 44:22:00.
TEST_F(ReporterTest, ADiscQualityScanFillsThePageAndItsChartsAfterTheCompletion) {
    ui::TfrmMain& w = *window_;
    w.Device = std::make_unique<AtapiDevice>(InterfaceMode::PassThrough);
    ASSERT_TRUE(w.Device->SelectDrive(0));
    w.BlerCDList = std::make_unique<BlerSampleList>();
    BlerParam& p = w.BlerPrm;
    p.Device = w.Device.get();
    p.StartLBA = 199500;
    p.EndLBA = 201000;
    p.SampleCount = w.SampleCount.get();
    p.ErrorCount = w.ErrorCount.get();
    p.Reporter = w.Reporter(0);
    p.CDList = w.BlerCDList.get();
    w.BlerThd = std::make_unique<BlerThread>(&p);
    w.BlerThd->Start();
    ASSERT_TRUE(WaitUntil([&] { return !w.BlerThd; }));  // the completion dropped the worker

    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
    EXPECT_EQ(w.lblSampling0->text(), QString::number(w.BlerCDList->size()));
    // The page's charts are rebuilt from the finished sample list before the series are read.
    w.RebuildChart(0, true);
    w.RebuildChart(0, false);
    ASSERT_EQ(w.BLERSeries1->Count(), static_cast<int>(w.BlerCDList->size()));
    EXPECT_EQ(w.lblCurC10->text(), QStringLiteral("35"));
    EXPECT_EQ(w.lblCurC20->text(), QStringLiteral("2"));
    EXPECT_EQ(w.BLERSeries1->Label(0), QStringLiteral("44:22:00"));
}

}  // namespace
}  // namespace velkor::test

/*
 * Runs the performance page's worker: reads the disc type, spins the drive up with reads (unless
 * writing), then runs the tests that the record's TestKind selects. Each test's figures go to the
 * window through hand-overs. The Show methods first clear the labels with the zeroed results, then
 * the tests fill them in. SpinUp keeps the drive busy reading for a bounded time before any
 * measurement.
 */
#include "engines/PerfThread.h"

#include <algorithm>

#include "drive/AtapiDevice.h"
#include "drive/HiTimer.h"
#include "drive/IdentifyParser.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "engines/EngineReporter.h"

namespace velkor {

namespace {

constexpr uint32_t kSpinUpBlocks = 32;
constexpr long double kSpinUpSeconds = 13.0;
// A drive that answers at once (or a clock that stands still) must not keep the spin-up going:
// no drive reads this many 64 KB blocks (1.3 GB) in the spin-up's 13 seconds.
constexpr uint32_t kMaxSpinUpReads = 20000;

// Milliseconds and rates on the page: one decimal.
std::string Figure(float value) { return FloatToStrF(value, ffFixed, 3, 1); }

}  // namespace

// Without a record the thread has no device and no reporter, and it runs on a default record.
PerfThread::PerfThread(const PerfParam* param)
    : EngineThread(param ? param->Device : nullptr, param ? param->Reporter : nullptr),
      Prm(param ? *param : PerfParam{}) {}

PerfThread::~PerfThread() { StopAndWait(); }

void PerfThread::Execute() {
    AtapiDevice& device = *Device();
    DiscType = device.GetDiscType();
    // A write test skips the spin-up reads.
    if (!Prm.WriteMode) {
        SetStatus("Startup drive ...");
        SpinUp();
    }
    SetStatus("Testing ...");
    ResetResults();
    switch (Prm.TestKind) {
    // The start test spins up again between the rate curve and the seeks. It clears the layer-jump
    // label but runs no layer-jump test.
    case ptStartTest:
        ShowProgress();
        ShowFull();
        Show13();
        ShowRand();
        ShowTxStart();
        ShowTxEnd();
        ShowLTL();
        TestTxRate();
        SpinUp();
        TestFullSeek();
        Test13Seek();
        TestRandSeek();
        break;
    case pt13Seek:
        ShowProgress();
        Show13();
        Test13Seek();
        break;
    case ptRandSeek:
        ShowProgress();
        ShowRand();
        TestRandSeek();
        break;
    case ptFullSeek:
        ShowProgress();
        ShowFull();
        TestFullSeek();
        break;
    case ptLTLSeek:
        ShowProgress();
        ShowLTL();
        TestLTLSeek();
        break;
    case ptTxRate:
        ShowProgress();
        ShowTxStart();
        ShowTxEnd();
        TestTxRate();
        break;
    // Each test resets every result first, so only the labels keep the figures of the tests run
    // before it.
    case ptSeekTest:
        ShowProgress();
        ShowFull();
        Show13();
        ShowRand();
        ShowLTL();
        TestFullSeek();
        Test13Seek();
        TestRandSeek();
        TestLTLSeek();
        break;
    // Any other kind runs no test; the status still reads "Testing ...".
    default: break;
    }
}

void PerfThread::ResetResults() {
    TxStartX = TxEndX = 0;
    MaxRandMs = AvgRandMs = 0;
    Max13Ms = Avg13Ms = 0;
    MaxFullMs = AvgFullMs = 0;
    SeekTarget = 0;
    CurX = 0;
    PointCount = 0;
    SumX = AvgX = 0;
    DvdPosGB = 0;
}

void PerfThread::SpinUp() {
    AtapiDevice& device = *Device();
    HiTimer timer;
    timer.Start(true);
    // If the first read or the speed setting fails, the spin-up gives up at once and leaves no
    // status of its own.
    if (!device.Read10(0, 0, kSpinUpBlocks, 0) || !device.SetSpeed(true, OnDvd(), 0, 0)) return;
    uint32_t capacity = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{device.GetTrackStart(1)} + device.GetTrackSize(1), UINT32_MAX));
    // The floor of 2048 keeps capacity - kSpinUpBlocks from wrapping below zero. For example, with
    // capacity 2048 the reads start at 0, 32, ..., 1984; at 2016 the loop starts over from 0.
    capacity = std::max(capacity, 2048u);
    uint32_t k = 0;
    // The loop ends at a stop request, after 13 seconds, or after kMaxSpinUpReads reads, whichever
    // comes first.
    for (uint32_t reads = 0; reads < kMaxSpinUpReads && !Terminated() && timer.Elapsed() < kSpinUpSeconds;
         ++reads) {
        uint32_t lba = k * kSpinUpBlocks;
        if (lba >= capacity - kSpinUpBlocks) {
            lba = 0;
            k = 0;
        }
        // A failed read sends the next read back to block 0 instead of ending the spin-up.
        k = device.Read10(0, lba, kSpinUpBlocks, 0) ? k + 1 : 0;
    }
    timer.Stop();
}

bool PerfThread::OnDvd() const { return disc_type::IsDvd(DiscType); }

void PerfThread::Refuse(const std::string& cause) {
    SetStatus(cause);
    Fail(cause);
}

void PerfThread::ShowCommandFailure() { Refuse(CommandFailureText(*Device())); }

void PerfThread::ShowSeekResult(std::string_view avgLabel, float avgMs, std::string_view maxLabel, float maxMs) {
    // Both figures of a seek test go in one hand-over.
    HandOverLabels({{avgLabel, Figure(avgMs)}, {maxLabel, Figure(maxMs)}});
}

void PerfThread::ShowFull() { ShowSeekResult(label::FullAvg, AvgFullMs, label::FullMax, MaxFullMs); }

void PerfThread::Show13() { ShowSeekResult(label::Avg13, Avg13Ms, label::Max13, Max13Ms); }

void PerfThread::ShowRand() { ShowSeekResult(label::RandAvg, AvgRandMs, label::RandMax, MaxRandMs); }

// The layer-jump test keeps its results in the random test's figures.
void PerfThread::ShowLTL() { ShowSeekResult(label::LTLAvg, AvgRandMs, label::LTLMax, MaxRandMs); }

void PerfThread::ShowProgress() {
    Synchronize([this] { SetLabel(label::Progress, Figure(Progress)); });
}

void PerfThread::ShowTxStart() {
    Synchronize([this] { SetLabel(label::TxStart, Figure(TxStartX)); });
}

void PerfThread::ShowTxEnd() {
    Synchronize([this] { SetLabel(label::TxEnd, Figure(TxEndX)); });
}

void PerfThread::AddTxPoint() {
    // The point is queued from the worker (that never waits); the labels go through the hand-over.
    const std::string text = OnDvd() ? Format("%2.2fG", static_cast<double>(DvdPosGB))
                                     : Format("%.2d", static_cast<int>(PointCount));
    // Without a reporter no chart point is added, but the labels are still updated.
    if (Prm.Reporter) Prm.Reporter->AddChartPoint(1, CurX, text, Prm.Color);
    Synchronize([this] {
        SetLabel(label::TxAvg, Figure(AvgX));
        SetLabel(label::TxCur, Figure(CurX));
    });
}

}  // namespace velkor

// The read transfer-rate tests: the disc is read from its start, and after every stretch of
// untimed reads the drive object times a run of reads; each run is one point of the curve.
#include <algorithm>
#include <exception>

#include "drive/AtapiDevice.h"
#include "engines/EngineFormat.h"
#include "engines/PerfThread.h"
#include "platform/MessagePump.h"

namespace velkor {

namespace {

constexpr uint32_t kWarmUpLba = 12240;
// The timed runs address 24 bits: no disc reaches beyond this.
constexpr uint32_t kAddressableBlocks = 1u << 24;

}  // namespace

void PerfThread::TestTxRate() {
    if (OnDvd())
        Prm.WriteMode ? WriteRateDVD() : ReadRateDVD();
    else
        Prm.WriteMode ? WriteRateCD() : ReadRateCD();
}

void PerfThread::ReadRateCD() { ReadRate(kCdRead); }
void PerfThread::ReadRateDVD() { ReadRate(kDvdRead); }

uint32_t PerfThread::ReadableEnd() {
    // READ CAPACITY gives the last block (a DVD+RW its formatted size: one block more does not
    // matter here); nothing the timed runs cannot address.
    const uint32_t last = Device()->GetDiscSize();
    return last ? static_cast<uint32_t>(std::min<uint64_t>(uint64_t{last} + 1, kAddressableBlocks))
                : kAddressableBlocks;
}

void PerfThread::ShowProgressAt(uint32_t lba) {
    try {
        Progress = ProgressPercent(lba, 0, Prm.EndLBA);
        ShowProgress();
    } catch (const std::exception&) {
        // The progress is not worth ending a measurement for.
    }
}

void PerfThread::AddCountedPoint(float x, const TxGeometry& g, int64_t nwa) {
    CurX = x;
    ++PointCount;
    SumX += CurX;
    TxEndX = CurX;
    AvgX = SumX / static_cast<float>(PointCount);
    // The end of the point's stretch: 12800 sectors a point after the address writing began.
    if (g.Dvd) DvdPosGB = static_cast<float>((double(PointCount) * 12800 + double(nwa)) * kGiBPerBlock);
    AddTxPoint();
}

bool PerfThread::ReachedDiscEnd(const AtapiDevice& device, bool reading) {
    const CommandRecord& last = device.LastCommand;
    if (last.Status != CommandStatus::CheckCondition) return false;
    return last.SenseKey == 0x05 || (reading && last.SenseKey == 0x03);
}

void PerfThread::ReadRate(const TxGeometry& g) {
    ResetResults();
    AtapiDevice& device = *Device();
    const auto cancelled = [this] { ShowClosingStatus(EngineOutcome::Cancelled, "Cancelled"); };

    if (!device.Read10(0, kWarmUpLba, g.Blocks, 0) || !device.SetCDSpeed(0, kMaximumSpeed, kMaximumSpeed, 0))
        return ShowCommandFailure();
    for (uint32_t j = 0; j < g.WarmUps; ++j) {
        if (Terminated()) return cancelled();
        if (!device.Read10(0, kWarmUpLba + j * g.Blocks, g.Blocks, 0)) return ShowCommandFailure();
        ProcessMessages();
    }
    if (!device.Read10(0, 0, g.Blocks, 0)) return ShowCommandFailure();

    // The start point: a timed run right after the first transfer.
    const double startKBs = device.ReadRate(g.Blocks, g.TimedCount, g.Blocks);
    if (!(startKBs > 0)) return ShowCommandFailure();
    CurX = TxStartX = static_cast<float>(startKBs / g.Unit);
    ShowTxStart();
    AddTxPoint();

    // Read on until the disc ends; a drive that answers beyond it stops at its capacity.
    const uint64_t end = ReadableEnd();
    const uint32_t timedBlocks = g.Blocks * g.TimedCount;
    uint32_t lba = 0;
    uint32_t i = 0;
    for (;;) {
        if (Terminated()) return cancelled();
        if (lba + uint64_t{g.Blocks} > end) break;
        if (!device.Read10(0, lba, g.Blocks, 0)) {
            if (ReachedDiscEnd(device, true)) break;
            return ShowCommandFailure();
        }
        lba += g.Blocks;
        if (++i == g.PerPoint) {
            if (lba + uint64_t{timedBlocks} > end) break;
            const double kBs = device.ReadRate(lba, g.TimedCount, g.Blocks);
            if (!(kBs > 0)) {
                if (ReachedDiscEnd(device, true)) break;
                return ShowCommandFailure();
            }
            lba += timedBlocks;
            i = 0;
            AddCountedPoint(static_cast<float>(kBs / g.Unit), g, 0);
        }
        ShowProgressAt(lba);
    }
    ShowTxEnd();
    ShowClosingStatus(EngineOutcome::Finished, "Done.");
}

}  // namespace velkor

// The DVD half of the disc-quality scan: PI and PI failures per ECC block, polled with F3 0E
// and summed over the chosen number of blocks, on one layer or across the layer jump.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "drive/AtapiDevice.h"
#include "drive/HiTimer.h"
#include "engines/BlerThread.h"
#include "engines/Deadline.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "platform/MessagePump.h"

namespace velkor {

namespace {

constexpr uint32_t kEccBlock = 16;
constexpr uint32_t kSpeedStep = 2200;
constexpr uint32_t kJumpAhead = 256;
constexpr float kDvdSpeedUnit = 1350.0f;
constexpr double kWarmUpSeconds = 10.0;
constexpr uint32_t kWarmUpSectors = 32;
constexpr uint32_t kPollBytes = 8;
constexpr int32_t kForceLabels = 999;
// A sample is due a little before its sum of ECC blocks (16 sectors each) has passed: the
// position a poll reports may stop a few sectors short of a block's end, whose counts the poll
// already holds. PI samples (and the combined ones) allow 4 sectors, PIF samples 2. The two
// differ on purpose, not by a typo: each schedule places every record of its list, so changing
// either would move the records and no longer line up with results saved before.
constexpr uint32_t kPISlack = 4;
constexpr uint32_t kPIFSlack = 2;

// How many count refreshes pass between two label writes grows with the speed.
int RefreshFactor(float speedKBs) {
    if (speedKBs <= 8000.0f) return 8;
    if (speedKBs < 10800.0f) return 12;
    if (speedKBs < 18000.0f) return 15;
    return 20;
}

int32_t RefreshInterval(int16_t sum, int factor) { return static_cast<int32_t>(8.0 / sum * factor); }

float Average(int64_t total, size_t records) {
    return records ? static_cast<float>(static_cast<double>(total) / static_cast<double>(records)) : 0.0f;
}

template <class List>
size_t RecordsIn(const List* list) {
    return list ? list->size() : 0;
}

}  // namespace

struct BlerThread::DvdScan {
    bool Same = true;
    int64_t PendingPI = 0;
    int64_t PendingPO = 0;
    uint32_t LastPos = 0;
    uint32_t LastCombined = 0;
    uint32_t LastPI = 0;
    uint32_t LastPO = 0;
    uint32_t SpeedRef = 0;
    uint32_t Layer0 = 0;
    bool Jumped = false;
    HiTimer Timer;
    std::optional<std::string> Failure;
};

// ---- Label refreshes: on the worker; the texts cross over only when due -----------------------

void BlerThread::WriteDvdSpeedLabels() {
    Progress = ProgressPercent(static_cast<uint32_t>(LBA), Prm.StartLBA, Prm.EndLBA);
    HandOverLabels({{label::CurSpeedX, FloatToStrF(SpeedKBs / kDvdSpeedUnit, ffFixed, 3, 1)},
                    {label::CurPos, std::to_string(static_cast<uint32_t>(LBA))},
                    {label::Progress, FloatToStrF(Progress, ffFixed, 3, 1)},
                    {label::Sampling, CounterText(Prm.SampleCount)},
                    {label::Errors, CounterText(Prm.ErrorCount)}});
}

void BlerThread::UpdateDVDSpeed() {
    WriteDvdSpeedLabels();
    PIPORefreshInterval = RefreshInterval(Prm.PIPOSum, RefreshFactor(SpeedKBs));
}

void BlerThread::UpdateDVDSpeed2() {
    WriteDvdSpeedLabels();
    const int factor = RefreshFactor(SpeedKBs);
    PIRefreshInterval = RefreshInterval(Prm.PISum, factor);
    PORefreshInterval = RefreshInterval(Prm.POSum, factor);
}

// The counts of the kinds a refresh covers (PI, PIF or both) join their totals; when the
// refresh is due, the current, average and total labels of those kinds are handed over, row by
// row and PI before PIF. records: how many records the averages are taken over.
void BlerThread::RefreshDvdCounts(bool pi, bool po, int32_t& refreshCount, int32_t interval, size_t records) {
    if (pi) TotPI += CurPI;
    if (po) TotPO += CurPO;
    if (refreshCount++ < interval) return;
    refreshCount = 0;
    if (pi) AvgPI = Average(TotPI, records);
    if (po) AvgPO = Average(TotPO, records);
    std::vector<std::pair<std::string_view, std::string>> texts;
    const auto add = [&texts](bool shown, std::string_view name, std::string text) {
        if (shown) texts.emplace_back(name, std::move(text));
    };
    add(pi, label::CurC1, std::to_string(CurPI));
    add(po, label::CurC2, std::to_string(CurPO));
    add(pi, label::AvgC1, FloatToStrF(AvgPI, ffFixed, 4, 2));
    add(po, label::AvgC2, FloatToStrF(AvgPO, ffFixed, 4, 2));
    add(pi, label::TotC1, std::to_string(TotPI));
    add(po, label::TotC2, std::to_string(TotPO));
    Synchronize([this, &texts] {
        for (const auto& [name, text] : texts) SetLabel(name, text);
    });
}

void BlerThread::UpdatePIPO() {
    RefreshDvdCounts(true, true, PIPORefreshCount, PIPORefreshInterval, RecordsIn(Prm.PIPOList));
}

void BlerThread::UpdatePI() { RefreshDvdCounts(true, false, PIRefreshCount, PIRefreshInterval, RecordsIn(Prm.PIList)); }

void BlerThread::UpdatePO() { RefreshDvdCounts(false, true, PORefreshCount, PORefreshInterval, RecordsIn(Prm.POList)); }

// ---- The scans --------------------------------------------------------------------------------

void BlerThread::ScanDVD() { DvdScanLoop(false); }

void BlerThread::ScanDVDDualLayer() { DvdScanLoop(true); }

void BlerThread::DvdScanLoop(bool dualLayer) {
    AtapiDevice& d = *Device();
    ResetCounters();
    if (Prm.SampleCount) Prm.SampleCount->store(0);
    SetStatus("Starting up drive ...");
    d.WaitNoUnitAttention();
    d.StartUnit();
    DvdScan scan;
    if (dualLayer) scan.Layer0 = d.GetLayer0Size(true);
    d.Seek10(Prm.StartLBA, 0);
    if (!SetScanSpeed(d, Prm.Speed, true)) return PreparationFailed();

    const auto speedHandOver = [&] {
        if (scan.Same)
            UpdateDVDSpeed();
        else
            UpdateDVDSpeed2();
    };
    // A sample of each kind that is due at pos: the pending sums, or the unreadable marker.
    const auto sampleStep = [&](uint32_t pos, bool unreadable) {
        const int32_t at = static_cast<int32_t>(pos);
        const auto count = [unreadable](int64_t sum) { return unreadable ? kUnreadableCount : RecordCount(sum); };
        if (scan.Same) {
            if (uint64_t{pos} < uint64_t{scan.LastCombined} + Prm.PIPOSum * kEccBlock - kPISlack) return;
            if (Prm.PIPOList) Prm.PIPOList->push_back({at, count(scan.PendingPI), count(scan.PendingPO)});
            CurPI = scan.PendingPI;
            CurPO = scan.PendingPO;
            UpdatePIPO();
            scan.LastCombined = pos;
            scan.PendingPI = scan.PendingPO = 0;
            return;
        }
        if (uint64_t{pos} >= uint64_t{scan.LastPI} + Prm.PISum * kEccBlock - kPISlack) {
            if (Prm.PIList) Prm.PIList->push_back({at, count(scan.PendingPI)});
            CurPI = scan.PendingPI;
            UpdatePI();
            scan.LastPI = pos;
            scan.PendingPI = 0;
        }
        if (uint64_t{pos} >= uint64_t{scan.LastPO} + Prm.POSum * kEccBlock - kPIFSlack) {
            if (Prm.POList) Prm.POList->push_back({at, count(scan.PendingPO)});
            CurPO = scan.PendingPO;
            UpdatePO();
            scan.LastPO = pos;
            scan.PendingPO = 0;
        }
    };
    // The jump from layer 0 to layer 1, once, when the pickup nears the end of layer 0. False
    // when the pickup could not be moved (the scan then ends).
    const auto layerJump = [&](uint32_t pos) -> bool {
        if (!dualLayer || scan.Jumped || uint64_t{pos} + kJumpAhead <= scan.Layer0) return true;
        const uint32_t target = scan.Layer0 + kEccBlock;
        d.VendorDF01(1);
        if (!d.Seek10(target, 0)) return false;
        d.Read10(1, target, kEccBlock, 0);
        if (!d.Seek10(target, 0)) return false;
        d.VendorDF01(0);
        scan.Jumped = true;
        return true;
    };
    enum class End { FinalRefresh, Closing };
    const auto poll = [&]() -> End {
        StallWatch<uint32_t> stall(kStallSeconds);
        for (;;) {
            if (Terminated()) return End::FinalRefresh;
            // A pickup that stops short of the end (the recorded area ends first) would be
            // polled for ever.
            if (stall.Stalled(scan.LastPos)) {
                scan.Failure = kPickupStopped;
                return End::FinalRefresh;
            }
            std::string message;
            if (!d.VendorF30E(0x10) || !AnsweredAtLeast(d, kPollBytes)) {
                CountError();
                if (d.LastCommand.Status == CommandStatus::Good) {
                    scan.Failure = kShortAnswerText;
                    return End::Closing;
                }
                if (d.SenseKeyAscIs(0x03, 0x11)) {
                    message = Format(" Unrecovered read error at LBA %Xh ", scan.LastPos) + d.GetSenseCode();
                } else if (d.SenseIs(0x03, 0x09, 0x00)) {
                    message = Format(dualLayer ? "Servo error 030900 at LBA %Xh" : "Servo error 030900 after LBA %Xh",
                                     scan.LastPos);
                } else {
                    scan.Failure = CommandFailureText(d);
                    return End::Closing;
                }
            } else {
                const uint32_t pos = dualLayer ? d.GetBE24(1) : d.GetBE32(0);
                LBA = static_cast<int32_t>(pos);
                if (static_cast<int32_t>(pos) < static_cast<int32_t>(scan.LastPos)) {
                    CountError();
                    message = Format("PUH Skipped at LBA %Xh , ignore 1 ECC block !", scan.LastPos);
                } else if (int64_t{static_cast<int32_t>(pos)} < int64_t{static_cast<int32_t>(scan.LastPos)} + kEccBlock) {
                    if (!layerJump(pos)) {
                        scan.Failure = CommandFailureText(d);
                        return End::FinalRefresh;
                    }
                    continue;  // no new ECC block yet
                } else {
                    if (uint64_t{pos} + kEccBlock >= Prm.EndLBA) return End::FinalRefresh;
                    CountSample();
                    if (uint64_t{pos} >= uint64_t{scan.SpeedRef} + kSpeedStep) {
                        if (scan.SpeedRef != 0)
                            SpeedKBs = MeasureSpeedKBs(SpeedKBs, int64_t{pos} - scan.SpeedRef,
                                                       static_cast<double>(scan.Timer.Elapsed()));
                        scan.SpeedRef = pos;
                        speedHandOver();
                        scan.Timer.Start(true);
                    }
                    CurPI = d.GetBE16(4);
                    CurPO = d.GetBE16(6);
                    scan.PendingPI += CurPI;
                    scan.PendingPO += CurPO;
                    sampleStep(pos, false);
                    scan.LastPos = pos;
                    if (!layerJump(pos)) {
                        scan.Failure = CommandFailureText(d);
                        return End::FinalRefresh;
                    }
                    continue;
                }
            }
            // The error path: one ECC block on from the last position, unreadable there.
            if (!dualLayer) speedHandOver();
            SetStatus(message);
            const uint64_t target = uint64_t{scan.LastPos} + kEccBlock;
            if (target >= Prm.EndLBA) return End::FinalRefresh;
            LBA = static_cast<int32_t>(target);
            d.Seek10(static_cast<uint32_t>(target), 0);
            CurPI = CurPO = 0;
            sampleStep(static_cast<uint32_t>(target), true);
            scan.LastPos = static_cast<uint32_t>(target);
            if (target + kEccBlock >= Prm.EndLBA) return End::FinalRefresh;
        }
    };

    End end = End::Closing;
    scan.Timer.Start(true);
    bool warm = true;
    for (uint32_t k = 0; scan.Timer.Elapsed() < kWarmUpSeconds;) {
        if (Terminated()) {
            warm = false;
            break;
        }
        // After a failed read the warm-up goes on from the second block of the range.
        k = d.Read10(0, Prm.StartLBA + kWarmUpSectors * k, kWarmUpSectors, 0) ? k + 1 : 1;
        ProcessMessages();
    }
    if (warm && !d.GetReadBuffer()) scan.Failure = kNoReadBuffer;
    if (warm && !scan.Failure) {
        d.Seek10(Prm.StartLBA, 0);
        SetStatus("Scanning ...");
        scan.Timer.Start(true);
        scan.Same = Prm.PISum == Prm.POSum;
        scan.LastPos = scan.LastCombined = scan.LastPI = scan.LastPO = Prm.StartLBA;
        end = poll();
    }
    if (end == End::FinalRefresh) {
        // Each count read so far is in the totals already or in an unfinished sum that no
        // record holds: the final refresh writes the labels and adds nothing, so the totals
        // stay the sums of the records.
        CurPI = CurPO = 0;
        PIPORefreshCount = PIRefreshCount = PORefreshCount = kForceLabels;
        if (scan.Same) {
            UpdatePIPO();
        } else {
            UpdatePI();
            UpdatePO();
        }
        UpdateDVDSpeed2();
    }
    SetStatus("Stoping drive ...");
    d.StopUnit();
    ShowFinalStatus(scan.Failure);
}

}  // namespace velkor

// The disc-quality scan: C1/C2 of a CD (BlerThreadCD.cpp) and PI/PIF of a DVD
// (BlerThreadDVD.cpp) on a worker thread. The members are the scan's figures. The label
// refreshes (UpdateCD, UpdateDVDSpeed ...) run on the worker: they keep the totals, decide
// whether the labels are due, and only then hand the texts to the window's thread and wait, so
// the window is woken only when something it shows changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engines/BlerRecords.h"
#include "engines/EngineThread.h"

namespace velkor {

// One session of a multisession CD. Only the LBAs are read back.
struct SessionSpan {
    int32_t StartM = 0, StartS = 0, StartF = 0;
    int32_t StartLBA = 0;
    int32_t EndM = 0, EndS = 0, EndF = 0;
    int32_t EndLBA = 0;  // StartLBA + length of the session's last track
};

class BlerThread : public EngineThread {
public:
    static constexpr uint32_t kMaxSessions = 100;

    // Copies the record; the reporter it names gets the labels, the status and the completion.
    // Call Start to run.
    explicit BlerThread(const BlerParam* param);
    ~BlerThread() override;

    BlerParam Prm;
    uint8_t DiscType = 0;
    uint8_t DriveType = 0;
    std::array<SessionSpan, kMaxSessions> Sessions{};
    uint32_t SessionCount = 0;
    int32_t CurC1 = 0, CurC2 = 0;
    float AvgC1 = 0, AvgC2 = 0;
    int64_t TotC1 = 0, TotC2 = 0;
    // A current DVD count is a pending sum of up to PISum blocks: 64 bits, as the totals.
    int64_t CurPI = 0, CurPO = 0;
    float AvgPI = 0, AvgPO = 0;
    int64_t TotPI = 0, TotPO = 0;
    float SpeedKBs = 0;
    float Progress = 0;
    int32_t LBA = 0;
    int32_t Minute = 0, Second = 0, Frame = 0;
    int32_t PIPORefreshCount = 0, PIRefreshCount = 0, PORefreshCount = 0;
    int32_t PIPORefreshInterval = 0, PIRefreshInterval = 0, PORefreshInterval = 0;

    // Puts the figures back to their start values and zeroes the window's counters.
    void ResetCounters();

    // CD session table and its queries (LBAs compared unsigned).
    void ReadSessionTable();
    bool IsInSession(uint32_t lba) const;
    uint32_t NextSessionStart(uint32_t lba) const;
    uint32_t SessionOf(uint32_t lba) const;
    uint32_t SessionStart(uint32_t n) const;
    bool SeekTo(uint32_t lba);

    // Label refreshes (worker thread; the label texts are handed over).
    void UpdateCD();
    void UpdateDVDSpeed();
    void UpdateDVDSpeed2();
    void UpdatePIPO();
    void UpdatePI();
    void UpdatePO();

    // The scans (worker thread).
    void ScanCDVendor();
    void ScanCD();
    void ScanDVD();
    void ScanDVDDualLayer();

protected:
    void Execute() override;

private:
    enum class Step { Poll, EndCheck, Closing };
    struct CdScan;
    struct DvdScan;

    static std::string CounterText(const std::atomic<int32_t>* counter);
    void CountSample();
    void CountError();
    void SetCdPosition(int32_t lba);
    void AddCdSample(int32_t lba, int32_t c1, int32_t c2);
    void AddCdMarker(int32_t lba);
    void FixStart();
    Step StepGap(CdScan& scan, int32_t p);
    // Seeks to the start of the range; a failed seek is the scan's failure.
    bool SeekToStart(CdScan& scan);
    // Seeks to the start, then runs `each` until `seconds` pass on the scan's timer; false when
    // the seek or `each` failed or a stop was asked for.
    bool RepeatAtStart(CdScan& scan, double seconds, const std::function<bool()>& each);
    // A scan that ended at its end without a single sample (and was not stopped) starts over.
    bool EndedWithoutSample(Step end);
    // Ends a scan whose drive failed while it was being prepared: the status stays, the
    // completion names the cause.
    void PreparationFailed();
    void DvdScanLoop(bool dualLayer);
    void WriteDvdSpeedLabels();
    void RefreshDvdCounts(bool pi, bool po, int32_t& refreshCount, int32_t interval, size_t records);
};

}  // namespace velkor

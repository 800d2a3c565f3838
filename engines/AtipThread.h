// The ATIP/ADIP error scan: the error rate of the address information pre-recorded in the
// groove of a recordable disc, read with the chipset's vendor scan commands every 75 ATIP
// frames (CD) or 16 ADIP addresses (DVD), either following the pickup while it reads
// (ScanCD, ScanDVD) or while the drive writes random data (ScanCDWrite, ScanDVDWrite).
#pragma once

#include <cstdint>
#include <string>

#include "drive/HiTimer.h"
#include "engines/AtipRecords.h"
#include "engines/DiscFormat.h"
#include "engines/DiscWriting.h"
#include "engines/EngineThread.h"

namespace velkor {

class AtipThread : public EngineThread {
public:
    // Status texts of the scans beyond those the thread base shows.
    static constexpr const char* kStartNotReached = "The drive did not reach the start of the scan.";
    // How long the scan waits for the CD pickup to reach the start (and for the pickup to move
    // on by a sample).
    static constexpr double kStartWaitSeconds = 30.0;

    explicit AtipThread(const AtipParam* param);
    ~AtipThread() override;

    // Figures of the scan; the hand-over may read them while the worker waits.
    uint8_t DiscType = 0;
    int32_t CurErrors = 0;
    int32_t CurContErrors = 0;
    float AvgErrors = 0;
    float AvgContErrors = 0;
    int32_t TotErrors = 0;
    int32_t TotContErrors = 0;
    float ErrorPercent = 0;
    int32_t CurFrames = 0;
    float SpeedKBs = 0;
    float Progress = 0;
    int32_t LBA = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t Frame = 0;

    // Error percentage of a sample: 0 when the drive reported no frames or units.
    static float ErrorPercentOf(int32_t errors, int32_t frames);

protected:
    void Execute() override;

    void ResetCounters();
    // The hand-over of each sample: totals, averages, progress and the page's labels.
    void UpdateStatus();
    void ScanCD();
    void ScanDVD();
    void ScanCDWrite();
    void ScanDVDWrite();

private:
    // How a scan loop ended.
    enum class Exit { End, Stop, Failed };

    AtapiDevice& Drive() const { return *Device(); }
    // A command of the preparation failed: its cause goes to the status and the completion.
    void PreparationFailed();
    // The scan ends for cause without a drive command having failed.
    void EndWith(const std::string& cause);
    // The last drive command failed inside the scan: keeps its cause for the final status.
    Exit CommandFailed();
    // Ends a scan after its loop: the cause of a failure, else "Cancelled." or "Done.".
    void FinalStatus(Exit exit);
    // Speed over the stretch since `ref`, every 250 addresses.
    void MeasureSpeed(int64_t& ref, HiTimer& timer);
    // Reads the counters into the current sample (frames: 75 on CD, the drive's units on DVD).
    bool ReadCounters(bool dvd);
    // Records the current sample: list, live points, then the hand-over.
    void AddSample(const std::string& label);
    // The reading scans' loop from "Scanning ..." on: samples where the pickup reports it is.
    Exit FollowPickup(bool dvd);
    // The vendor seek to an address (CD: its ATIP time); on a DVD its outcome does not count,
    // and with rearm the next sample is armed after it.
    bool SeekOn(uint32_t to, bool dvd, bool rearm);
    // The reading scans' finish: ends the vendor scan, then the final status.
    void FinishReading(Exit exit);
    // The chart label of the current sample.
    std::string PointLabel(bool dvd) const;
    // The write scans' loop and closing, from the first fill of the write pattern on.
    void WriteAndSample(int64_t nwa, bool dvd);
    Exit Closing(Exit exit, bool written, bool dvd);
    FormatHooks Hooks();
    // Whether the write can start; when not, its status is shown.
    bool Started(const WriteStart& start);

    AtipParam Prm;
    size_t samples_ = 0;  // samples of this scan
    std::string cause_;   // why the scan failed
};

}  // namespace velkor

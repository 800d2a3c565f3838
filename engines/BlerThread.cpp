/*
 * Builds the disc-quality worker from a copy of the window's record and, on the worker, picks the
 * scan: a DVD by its layer count, a CD by whether the drive is a DVD-ROM reader (polled with F3
 * 0E) or scans by itself (DF commands). ResetCounters derives the PI and PIF refresh intervals
 * from the sums, so the constructor's clamping must come first. The window's atomic counters are
 * reached only through the null-checked helpers.
 */
#include "engines/BlerThread.h"

#include <algorithm>

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/DriveHelpers.h"

namespace velkor {

namespace {


// The record promises sums of at least 1; a smaller one would divide by zero and space
// samples backwards.
int16_t AtLeastOne(int16_t sum) { return std::max<int16_t>(sum, 1); }

}  // namespace

BlerThread::BlerThread(const BlerParam* param)
    : EngineThread(param ? param->Device : nullptr, param ? param->Reporter : nullptr),
      Prm(param ? *param : BlerParam{}) {
    Prm.PIPOSum = AtLeastOne(Prm.PIPOSum);
    Prm.PISum = AtLeastOne(Prm.PISum);
    Prm.POSum = AtLeastOne(Prm.POSum);
}

BlerThread::~BlerThread() { StopAndWait(); }

void BlerThread::Execute() {
    AtapiDevice& d = *Device();
    DiscType = d.GetDiscType();
    DriveType = d.GetDriveType();
    if (disc_type::IsDvd(DiscType)) {
        if (d.GetLayerCount() == 1)
            ScanDVD();
        else
            ScanDVDDualLayer();
    } else if (DriveType == drive_type::DvdRom) {
        ScanCD();
    } else {
        ScanCDVendor();
    }
}

void BlerThread::ResetCounters() {
    CurC1 = CurC2 = 0;
    AvgC1 = AvgC2 = 0;
    TotC1 = TotC2 = 0;
    CurPI = CurPO = 0;
    AvgPI = AvgPO = 0;
    TotPI = TotPO = 0;
    SpeedKBs = 0;
    Progress = 0;
    LBA = 0;
    Minute = Second = Frame = 0;
    PIPORefreshCount = PIRefreshCount = PORefreshCount = 0;
    PIPORefreshInterval = 5;
    // Example: PISum 8 gives 8.0 / 8 * 5 = 5 refreshes, PISum 1 gives 40; the result is truncated
    // to an integer.
    PIRefreshInterval = static_cast<int32_t>(8.0 / Prm.PISum * 5);
    PORefreshInterval = static_cast<int32_t>(8.0 / Prm.POSum * 5);
    if (Prm.ErrorCount) Prm.ErrorCount->store(0);
    if (Prm.SampleCount) Prm.SampleCount->store(0);
}

std::string BlerThread::CounterText(const std::atomic<int32_t>* counter) {
    return std::to_string(counter ? counter->load() : 0);
}

void BlerThread::CountSample() {
    if (Prm.SampleCount) Prm.SampleCount->fetch_add(1);
}

void BlerThread::CountError() {
    if (Prm.ErrorCount) Prm.ErrorCount->fetch_add(1);
}

void BlerThread::PreparationFailed() {
    ShowFinalStatus(CommandFailureText(*Device()));
}

}  // namespace velkor

// The ATIP/ADIP scan's dispatch, its figures and labels, and the two reading scans. The write
// scans are in AtipWriteScans.cpp.
#include "engines/AtipThread.h"

#include "drive/AddressUtils.h"
#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/Deadline.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "platform/MessagePump.h"

namespace velkor {

namespace {

// One CD sample covers 75 ATIP frames (one second of MSF time); a position 375 frames or more
// ahead of the last sample, or behind it, counts as a pickup jump.
constexpr int64_t kCdSampleFrames = 75;
constexpr int64_t kCdJumpWindow = 375;
// The DVD counterparts, in ADIP address units.
constexpr int64_t kDvdSampleUnits = 16;
constexpr int64_t kDvdJumpWindow = 80;
constexpr int64_t kSpeedStretch = 250;  // addresses between two speed measurements
constexpr uint32_t kAnswerLength = 128;

// Two BCD digits to binary, e.g. 0x59 gives 59; nibbles above 9 are not checked.
int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }
uint32_t Bcd(int n) { return static_cast<uint32_t>(BinToBCD(n)); }

}  // namespace

// A null param gives a default AtipParam, whose null Device makes the worker do nothing.
AtipThread::AtipThread(const AtipParam* param)
    : EngineThread(param ? param->Device : nullptr, param ? param->Reporter : nullptr),
      Prm(param ? *param : AtipParam{}) {}

AtipThread::~AtipThread() { StopAndWait(); }

void AtipThread::Execute() {
    DiscType = Drive().GetDiscType();
    // No disc or an unknown one takes the CD branch.
    if (disc_type::IsDvd(DiscType)) {
        if (Prm.WriteMode)
            ScanDVDWrite();
        else
            ScanDVD();
    } else if (Prm.WriteMode) {
        ScanCDWrite();
    } else {
        ScanCD();
    }
}

void AtipThread::ResetCounters() {
    CurErrors = CurContErrors = 0;
    AvgErrors = AvgContErrors = 0;
    TotErrors = TotContErrors = 0;
    ErrorPercent = 0;
    CurFrames = 0;
    SpeedKBs = 0;
    Progress = 0;
    LBA = 0;
    Minute = Second = Frame = 0;
    samples_ = 0;
    cause_.clear();
}

// E.g. 3 errors over 75 frames give 4.0 percent; a DVD drive reporting 0 units yields 0 rather
// than a division by zero.
float AtipThread::ErrorPercentOf(int32_t errors, int32_t frames) {
    return frames > 0 ? static_cast<float>(errors * 100.0 / frames) : 0.0f;
}

// Runs through Synchronize from AddSample, once per sample, so the totals grow by exactly the
// current sample's counts; the averages divide by the list size or, without a list, by samples_.
void AtipThread::UpdateStatus() {
    TotErrors += CurErrors;
    TotContErrors += CurContErrors;
    const size_t count = Prm.List ? Prm.List->size() : samples_;
    if (count > 0) {
        AvgErrors = static_cast<float>(double(TotErrors) / double(count));
        AvgContErrors = static_cast<float>(double(TotContErrors) / double(count));
    }
    Progress = ProgressPercent(static_cast<uint32_t>(LBA), Prm.StartLBA, Prm.EndLBA);

    SetLabel(label::CurC1, FloatToStrF(ErrorPercent, ffFixed, 3, 1));
    SetLabel(label::CurC2, std::to_string(CurContErrors));
    SetLabel(label::AvgC1, FloatToStrF(AvgErrors, ffFixed, 4, 2));
    SetLabel(label::AvgC2, FloatToStrF(AvgContErrors, ffFixed, 4, 2));
    SetLabel(label::TotC1, std::to_string(TotErrors));
    SetLabel(label::TotC2, std::to_string(TotContErrors));
    if (!disc_type::IsDvd(DiscType)) {
        SetLabel(label::CurSpeedX, FloatToStrF(SpeedKBs / 150.0, ffFixed, 3, 1));
        SetLabel(label::CurPos, Format("%2.2d:%2.2d:%2.2d (%Xh)", Minute, Second, Frame, static_cast<unsigned>(LBA)));
    } else {
        SetLabel(label::CurSpeedX, FloatToStrF(SpeedKBs / 1350.0, ffFixed, 3, 1));
        SetLabel(label::CurPos, Format("%Xh", static_cast<unsigned>(LBA)));
    }
    SetLabel(label::Progress, FloatToStrF(Progress, ffFixed, 3, 1));
}

void AtipThread::PreparationFailed() { EndWith(CommandFailureText(Drive())); }

void AtipThread::EndWith(const std::string& cause) {
    SetStatus(cause);
    Fail(cause);
}

// Stores the drive's failure text in cause_ so FinalStatus can show it after FinishReading's
// closing command.
AtipThread::Exit AtipThread::CommandFailed() {
    cause_ = CommandFailureText(Drive());
    return Exit::Failed;
}

void AtipThread::FinalStatus(Exit exit) {
    if (exit == Exit::Failed)
        EndWith(cause_);
    else
        ShowFinalStatus();
}

// Measures only once LBA is 250 addresses past ref; when ref is 0 the call only sets ref and
// restarts the timer. E.g. ref 1000, LBA 1300: 300 addresses over the elapsed time feed
// MeasureSpeedKBs.
void AtipThread::MeasureSpeed(int64_t& ref, HiTimer& timer) {
    if (LBA < ref + kSpeedStretch) return;
    if (ref != 0) SpeedKBs = MeasureSpeedKBs(SpeedKBs, LBA - ref, static_cast<double>(timer.Elapsed()));
    ref = LBA;
    timer.Start(true);
}

bool AtipThread::ReadCounters(bool dvd) {
    AtapiDevice& d = Drive();
    if (!d.ReadScanCounters()) return false;
    // Bytes a short answer did not bring read as 0.
    const AnswerView answer = d.LastAnswer(kAnswerLength);
    // Errors come from byte 5 and continuous errors from byte 12; a DVD's unit count comes from
    // bytes 6-7, while a CD sample is always 75 frames.
    CurErrors = answer.U8(5).value_or(0);
    CurContErrors = answer.U8(12).value_or(0);
    CurFrames = dvd ? static_cast<int32_t>(answer.BE16(6).value_or(0)) : static_cast<int32_t>(kCdSampleFrames);
    return true;
}

void AtipThread::AddSample(const std::string& label) {
    ErrorPercent = ErrorPercentOf(CurErrors, CurFrames);
    if (Prm.List) Prm.List->push_back({LBA, CurErrors, CurContErrors, CurFrames});
    ++samples_;
    if (Prm.RealTime && Prm.Reporter) {
        Prm.Reporter->AddChartPoint(1, ErrorPercent, label, Prm.Color1);
        Prm.Reporter->AddChartPoint(2, CurContErrors, label, Prm.Color2);
    }
    Synchronize([this] { UpdateStatus(); });
}

void AtipThread::FinishReading(Exit exit) {
    // Every way out after arming ends the drive's scan mode.
    if (!Drive().VendorDF01(1) && exit != Exit::Failed) exit = CommandFailed();
    FinalStatus(exit);
}

std::string AtipThread::PointLabel(bool dvd) const {
    return dvd ? Format("%Xh", static_cast<unsigned>(LBA)) : Format("%2.2d:%2.2d:%2.2d", Minute, Second, Frame);
}

void AtipThread::ScanCD() {
    ResetCounters();
    SetStatus("Starting up drive ...");
    AtapiDevice& d = Drive();
    d.WaitNoUnitAttention();
    // This check comes before the setup commands, so this exit leaves no scan mode to end.
    if (!d.GetReadBuffer()) return EndWith(kNoReadBuffer);
    const int start = static_cast<int>(Prm.StartLBA);
    // Speed is set both before and after the seek; any failure here, before DF98 arms the scan,
    // ends through PreparationFailed rather than FinishReading.
    if (!d.StartUnit() || !SetScanSpeed(d, Prm.Speed, false) || !d.VendorDF90(0xAA, 0x00) ||
        !d.VendorSeek(Bcd(LBAToMinutes(start)), Bcd(LBAToSeconds(start)), Bcd(LBAToFrames(start))) ||
        !SetScanSpeed(d, Prm.Speed, false) || !d.VendorDF07(0x01) || !d.VendorDF01(0x00))
        return PreparationFailed();

    // From here on, every exit passes through FinishReading, so DF01(1) is sent.
    if (!d.VendorDF98(0x01)) return FinishReading(CommandFailed());
    // The pickup first has to reach the program area; a drive that never gets there, or a
    // stop request, ends the wait.
    for (const Deadline wait(kStartWaitSeconds);;) {
        if (Terminated()) return FinishReading(Exit::Stop);
        // Only the BCD seconds byte is tested: reaching 2 (00:02:00, which is LBA 0 under
        // FollowPickup's -150 offset) ends the wait; a failed position read also leaves the loop.
        if (!d.ReadScanPosition() || FromBcd(d.LastAnswer(kAnswerLength).U8(1).value_or(0)) >= 2) break;
        if (wait.Passed()) {
            cause_ = kStartNotReached;
            return FinishReading(Exit::Failed);
        }
    }
    FinishReading(FollowPickup(false));
}

void AtipThread::ScanDVD() {
    ResetCounters();
    SetStatus("Starting up drive ...");
    AtapiDevice& d = Drive();
    d.WaitNoUnitAttention();
    if (!d.StartUnit() || !SetScanSpeed(d, Prm.Speed, true) || !d.VendorDF90(0xAA, 0x00)) return PreparationFailed();
    SeekOn(Prm.StartLBA, true, false);  // where the scan starts is the drive's business if it refuses the seek
    if (!SetScanSpeed(d, Prm.Speed, true) || !d.VendorDF07(0x01) || !d.VendorDF01(0x00)) return PreparationFailed();
    SeekOn(Prm.StartLBA, true, false);

    if (!d.VendorDF98(0x01)) return FinishReading(CommandFailed());
    // Unlike ScanCD, this check comes after arming, so its failure also goes through
    // FinishReading.
    if (!d.GetReadBuffer()) {
        cause_ = kNoReadBuffer;
        return FinishReading(Exit::Failed);
    }
    FinishReading(FollowPickup(true));
}

// On a CD the LBA becomes BCD minute, second and frame. On a DVD the 24-bit address is split into
// bytes, e.g. 0x012345 gives 01, 23, 45; there only the DF98 re-arm, when asked for, decides the
// result.
bool AtipThread::SeekOn(uint32_t to, bool dvd, bool rearm) {
    AtapiDevice& d = Drive();
    if (!dvd) {
        const int lba = static_cast<int>(to);
        return d.VendorSeek(Bcd(LBAToMinutes(lba)), Bcd(LBAToSeconds(lba)), Bcd(LBAToFrames(lba)));
    }
    d.VendorSeek((to >> 16) & 0xFF, (to >> 8) & 0xFF, to & 0xFF);  // its outcome does not matter on a DVD
    return !rearm || d.VendorDF98(0x01);
}

// Polls the pickup position and takes a sample each time it has advanced at least one step but
// stays inside the jump window; last holds the previous sample address, and moving times out a
// pickup that stops advancing.
AtipThread::Exit AtipThread::FollowPickup(bool dvd) {
    AtapiDevice& d = Drive();
    const int64_t step = dvd ? kDvdSampleUnits : kCdSampleFrames;
    const int64_t window = dvd ? kDvdJumpWindow : kCdJumpWindow;
    SetStatus("Scanning ...");
    HiTimer timer;
    timer.Start(true);
    int64_t last = Prm.StartLBA;
    int64_t ref = 0;
    Deadline moving(kStartWaitSeconds);
    for (;;) {
        if (Terminated()) return Exit::Stop;
        if (!d.ReadScanPosition()) return CommandFailed();
        const AnswerView position = d.LastAnswer(kAnswerLength);
        if (dvd) {
            LBA = static_cast<int32_t>(position.BE24(0).value_or(0));
        } else {
            Minute = FromBcd(position.U8(0).value_or(0));
            Second = FromBcd(position.U8(1).value_or(0));
            Frame = FromBcd(position.U8(2).value_or(0));
            // MSF to LBA with the 150-frame offset, e.g. 00:02:00 gives 0 and 01:00:00 gives 4350.
            LBA = Minute * 4500 + Second * 75 + Frame - 150;
        }
        ProcessMessages();

        // E.g. on a CD with last at 1000, LBA 1400 or 990 is a jump, 1050 waits and 1080 is
        // sampled.
        if (LBA < last || LBA >= last + window) {
            SetStatus(dvd ? Format("PUH Skipped ! ADIP Address = %X", static_cast<unsigned>(LBA))
                          : Format("PUH Skipped ! ATIP Address = %.02d:%.02d:%.02d", Minute, Second, Frame));
            // A jump advances last by one step, seeks there and restarts the speed reference and
            // the stall deadline, without sampling the address it jumped to.
            last += step;
            // Skipping on past the end of the range ends the scan as a sample there would.
            if (static_cast<uint32_t>(last + step) >= Prm.EndLBA) return Exit::End;
            if (!SeekOn(static_cast<uint32_t>(last), dvd, true)) return CommandFailed();
            ref = last;
            LBA = static_cast<int32_t>(last);
            moving = Deadline(kStartWaitSeconds);
            continue;
        }
        if (LBA < last + step) {
            // Polls again without delay until the stall deadline passes.
            if (!moving.Passed()) continue;
            cause_ = kPickupStopped;
            return Exit::Failed;
        }

        MeasureSpeed(ref, timer);
        // DF98(1) is sent again after each counter read, as it was before the first one.
        if (!ReadCounters(dvd) || !d.VendorDF98(0x01)) return CommandFailed();
        AddSample(PointLabel(dvd));
        // E.g. with EndLBA 5000, a sample at LBA 4930 ends the scan because 4930 + 75 reaches
        // 5000.
        if (static_cast<uint32_t>(LBA + step) >= Prm.EndLBA) return Exit::End;
        last = LBA;
        moving = Deadline(kStartWaitSeconds);
    }
}

}  // namespace velkor

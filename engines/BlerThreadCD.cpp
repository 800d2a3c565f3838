// The CD half of the disc-quality scan: C1 and C2 once per 75 sectors, polled with the DF
// commands on a drive that scans by itself, or with F3 0E on a DVD-ROM reader.
#include <algorithm>
#include <optional>
#include <utility>

#include "drive/AddressUtils.h"
#include "drive/AtapiDevice.h"
#include "drive/HiTimer.h"
#include "drive/IdentifyParser.h"
#include "engines/BlerThread.h"
#include "engines/Deadline.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "platform/MessagePump.h"

namespace velkor {

namespace {

// A sample is due once the position is at least 75 sectors, one second of CD time, past the last
// sample.
constexpr int32_t kSampleStep = 75;
// A poll 225 or more past the previous poll is a jump: the sectors between went unseen, so the
// place becomes an error or a skip instead of a sample.
constexpr int32_t kForwardJump = 225;
// The gap is looked for 90 sectors ahead of the pickup, so it is stepped over before the pickup
// leaves the session.
constexpr uint32_t kGapLookAhead = 90;
// Speed is measured over stretches of at least 250 sectors.
constexpr int32_t kSpeedStep = 250;
// KB/s of 1X on CD, turning the measured speed into the X label.
constexpr float kCdSpeedUnit = 150.0f;
// The last address a CD can have, 99:59:74; a session table entry beyond it is damaged.
constexpr uint32_t kLastCdLba = 449849;
// Seeks of the error path that fail in a row before the scan gives up.
constexpr int kErrorSeekAttempts = 8;
// Seconds of DF97 at the start of each pass of the vendor scan before polling begins.
constexpr double kSettleSeconds = 6.0;
// Seconds of single-sector reads from sector 0 on, at the start of each pass of the reader scan.
constexpr double kReaderWarmUpSeconds = 10.0;
// Sectors 0 to 99 are read one by one before the vendor scan is started.
constexpr uint32_t kVendorWarmUpSectors = 100;
// The position answer: minute, second and frame, each in BCD.
constexpr uint32_t kPositionBytes = 3;
// The counter answer: C1 and C2 as two big-endian 16-bit values at bytes 0 and 2.
constexpr uint32_t kCounterBytes = 4;
// The F3 0E answer: the position in bytes 1 to 3, C1 and C2 at bytes 4 and 6.
constexpr uint32_t kReaderPollBytes = 8;

// Example: 0x59 gives 5 * 10 + 9 = 59.
int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// One user-data sector of any type, as the warm-ups read it.
void ReadOneSector(AtapiDevice& d, uint32_t lba) { d.ReadCD(0, lba, 1, 0, 0, 1, 0, 0, 0, 0); }

}  // namespace

// The state of one CD scan, shared by the poll loop, the error or skip path and the gap stepping;
// -1 in both positions means no position has been taken yet, and an empty Failure means the scan
// ended without a failed command.
struct BlerThread::CdScan {
    int32_t LastSample = -1;
    int32_t LastPoll = -1;
    int32_t SpeedRef = 0;
    HiTimer Timer;
    std::optional<std::string> Failure;  // why the scan closes, when a command failed

    // The place the error and skip paths go to: 75 on from where the scan was; before the
    // first position, the start of the range.
    int32_t NextAfter(int32_t last, uint32_t start) const { return last < 0 ? static_cast<int32_t>(start) : last + kSampleStep; }

    // A pickup that stops short of the end of the range (the recorded area ends first) would
    // be polled for ever: the scan fails once neither the last poll nor the last sample moved
    // on for the stall time.
    bool Stalled(StallWatch<std::pair<int32_t, int32_t>>& watch) {
        if (!watch.Stalled({LastPoll, LastSample})) return false;
        Failure = kPickupStopped;
        return true;
    }

    // The first call only sets the reference and starts the timer, as no stretch has been timed
    // yet. Example: reference 1000 and p 1300 measure 300 sectors over the elapsed time, then 1300
    // becomes the new reference.
    void MeasureSpeed(float& speedKBs, int32_t p) {
        if (p < SpeedRef + kSpeedStep) return;
        if (SpeedRef != 0) speedKBs = MeasureSpeedKBs(speedKBs, int64_t{p} - SpeedRef, static_cast<double>(Timer.Elapsed()));
        SpeedRef = p;
        Timer.Start(true);
    }
};

// ---- Session table ----------------------------------------------------------------------------

void BlerThread::ReadSessionTable() {
    // Cleared first, so entries of an earlier disc never show through a shorter table.
    Sessions.fill(SessionSpan{});
    AtapiDevice& d = *Device();
    if (!d.WaitReady(60)) return;
    // A failed count reads as 0 sessions: no table, rather than 0 - 1 of them.
    uint32_t count = d.GetSessionCount();
    // An open last session is not counted among the sessions to scan.
    if (count > 0 && !d.IsLastSessionClosed()) --count;
    count = std::min(count, kMaxSessions);
    // With one session or none the table stays empty, and IsInSession then takes every address as
    // inside.
    if (count <= 1) {
        SessionCount = count;
        return;
    }
    // Entries out of order, empty or beyond the last CD address would make the gap stepping
    // run backwards or without end: they are left out.
    uint32_t kept = 0;
    for (uint32_t n = 1; n <= count; ++n) {
        const uint32_t start = d.GetSessionStart(n);
        // 64 bits: a start plus a length near the top of 32 bits cannot wrap below the start.
        const uint64_t end = uint64_t{start} + d.GetSessionLastTrackLength(n);
        // Example: after a kept session 0..10000, an entry starting at 9000 is dropped and one
        // starting at 11400 is kept; the first entry only has to be non-empty and within the last
        // CD address.
        const bool ascending = kept == 0 || (start > static_cast<uint32_t>(Sessions[kept - 1].StartLBA) &&
                                             start >= static_cast<uint32_t>(Sessions[kept - 1].EndLBA));
        if (!ascending || end <= start || end > kLastCdLba) continue;
        SessionSpan& s = Sessions[kept++];
        s.StartLBA = static_cast<int32_t>(start);
        s.StartM = LBAToMinutes(s.StartLBA);
        s.StartS = LBAToSeconds(s.StartLBA);
        s.StartF = LBAToFrames(s.StartLBA);
        s.EndLBA = static_cast<int32_t>(end);
        s.EndM = LBAToMinutes(s.EndLBA);
        s.EndS = LBAToSeconds(s.EndLBA);
        s.EndF = LBAToFrames(s.EndLBA);
    }
    // Only the kept entries count, so the table may hold fewer sessions than the drive reported.
    SessionCount = kept;
}

// With fewer than two sessions there are no gaps, so every address counts as inside.
bool BlerThread::IsInSession(uint32_t lba) const {
    if (SessionCount < 2) return true;
    return SessionOf(lba) != 0;
}

// Both bounds inclusive. Example: sessions 0..10000 and 11400..20000: lba 10500 gives 11400; an
// lba in no gap between two kept sessions gives 0.
uint32_t BlerThread::NextSessionStart(uint32_t lba) const {
    for (uint32_t i = 0; i + 1 < SessionCount; ++i) {
        if (static_cast<uint32_t>(Sessions[i].EndLBA) <= lba && lba <= static_cast<uint32_t>(Sessions[i + 1].StartLBA))
            return static_cast<uint32_t>(Sessions[i + 1].StartLBA);
    }
    return 0;
}

// Sessions are numbered from 1 and 0 means none; the bounds are inclusive, so a session's end
// address still belongs to it.
uint32_t BlerThread::SessionOf(uint32_t lba) const {
    for (uint32_t i = 0; i < SessionCount; ++i) {
        if (static_cast<uint32_t>(Sessions[i].StartLBA) <= lba && lba <= static_cast<uint32_t>(Sessions[i].EndLBA))
            return i + 1;
    }
    return 0;
}

// 0 for a number outside 1..SessionCount, which StepGap takes as no next session.
uint32_t BlerThread::SessionStart(uint32_t n) const {
    if (n < 1 || n > SessionCount) return 0;
    return static_cast<uint32_t>(Sessions[n - 1].StartLBA);
}

// A start that lies in a gap between sessions moves to the start of the session after it.
void BlerThread::FixStart() {
    if (!IsInSession(Prm.StartLBA)) Prm.StartLBA = NextSessionStart(Prm.StartLBA);
}

// A DVD or a DVD-ROM reader uses SEEK(10); other CD drives get the vendor seek with the ATIP time
// in BCD, four times. Example: lba 1000 seeks 1000, 850, 1150 and 1000 again; any failed step
// fails the whole seek.
bool BlerThread::SeekTo(uint32_t lba) {
    AtapiDevice& d = *Device();
    if (disc_type::IsDvd(DiscType) || DriveType == drive_type::DvdRom) return d.Seek10(lba, 0);
    const int32_t at = static_cast<int32_t>(lba);
    for (const int32_t t : {at, at - 150, at + 150, at}) {
        if (!d.VendorSeek(BinToBCD(LBAToMinutes(t)), BinToBCD(LBAToSeconds(t)), BinToBCD(LBAToFrames(t))))
            return false;
    }
    return true;
}

bool BlerThread::SeekToStart(CdScan& scan) {
    if (SeekTo(Prm.StartLBA)) return true;
    scan.Failure = CommandFailureText(*Device());
    return false;
}

// The timer starts after the seek, so the seek time does not count; the window's messages are
// processed between calls.
bool BlerThread::RepeatAtStart(CdScan& scan, double seconds, const std::function<bool()>& each) {
    if (!SeekToStart(scan)) return false;
    scan.Timer.Start(true);
    while (scan.Timer.Elapsed() < seconds) {
        if (Terminated() || !each()) return false;
        ProcessMessages();
    }
    return true;
}

// Only the end check counts: a stop, a failure or a close from gap stepping never restarts, and
// neither does a scan without a sample list.
bool BlerThread::EndedWithoutSample(Step end) {
    return end == Step::EndCheck && Prm.CDList && Prm.CDList->empty() && !Terminated();
}

// ---- Samples and their label refresh ----------------------------------------------------------

void BlerThread::SetCdPosition(int32_t lba) {
    LBA = lba;
    Minute = LBAToMinutes(lba);
    Second = LBAToSeconds(lba);
    Frame = LBAToFrames(lba);
}

// UpdateCD adds the current counts to the totals, so CurC1 and CurC2 must be set before it runs.
void BlerThread::AddCdSample(int32_t lba, int32_t c1, int32_t c2) {
    CurC1 = c1;
    CurC2 = c2;
    SetCdPosition(lba);
    if (Prm.CDList) Prm.CDList->push_back({lba, c1, c2});
    UpdateCD();
}

// The list gets the unreadable marker in both counts while the current counts are zeroed, so the
// marker never enters the totals.
void BlerThread::AddCdMarker(int32_t lba) {
    CurC1 = CurC2 = 0;
    SetCdPosition(lba);
    if (Prm.CDList) Prm.CDList->push_back({lba, kUnreadableCount, kUnreadableCount});
    UpdateCD();
}

// Averages run over every record in the list, markers and empty gap samples included, each adding
// 0 to the totals. Example: totals 300 and 150 over 100 records give 3.00 and 1.50; without a list
// they are 0.
void BlerThread::UpdateCD() {
    TotC1 += CurC1;
    TotC2 += CurC2;
    const size_t n = Prm.CDList ? Prm.CDList->size() : 0;
    AvgC1 = n ? static_cast<float>(static_cast<double>(TotC1) / static_cast<double>(n)) : 0.0f;
    AvgC2 = n ? static_cast<float>(static_cast<double>(TotC2) / static_cast<double>(n)) : 0.0f;
    Progress = ProgressPercent(static_cast<uint32_t>(LBA), Prm.StartLBA, Prm.EndLBA);
    HandOverLabels({{label::Sampling, CounterText(Prm.SampleCount)},
                    {label::Errors, CounterText(Prm.ErrorCount)},
                    {label::CurC1, std::to_string(CurC1)},
                    {label::CurC2, std::to_string(CurC2)},
                    {label::AvgC1, FloatToStrF(AvgC1, ffFixed, 4, 2)},
                    {label::AvgC2, FloatToStrF(AvgC2, ffFixed, 4, 2)},
                    {label::TotC1, std::to_string(TotC1)},
                    {label::TotC2, std::to_string(TotC2)},
                    {label::CurSpeedX, FloatToStrF(SpeedKBs / kCdSpeedUnit, ffFixed, 3, 1)},
                    {label::CurPos, Format("%2.2d:%2.2d:%2.2d (%Xh)", Minute, Second, Frame, static_cast<uint32_t>(LBA))},
                    {label::Progress, FloatToStrF(Progress, ffFixed, 3, 1)}});
}

// Steps over the unrecorded gap after the session holding p with empty samples, and moves the
// pickup to the next session's start.
BlerThread::Step BlerThread::StepGap(CdScan& scan, int32_t p) {
    // Example: session 1 ends at 10000 and session 2 starts at 11400; a poll at 9950 adds empty
    // samples at 9950, 10025 ... 11375 and then seeks to 11400. A p in no session or in the last
    // one goes to the end check.
    const uint32_t s = SessionOf(static_cast<uint32_t>(p));
    if (s == 0) return Step::EndCheck;
    const uint32_t next = SessionStart(s + 1);
    if (next == 0) return Step::EndCheck;
    // 64 bits: the steps never wrap past the next start.
    for (uint64_t x = static_cast<uint32_t>(p); x <= next; x += kSampleStep) AddCdSample(static_cast<int32_t>(x), 0, 0);
    if (!SeekTo(next)) {
        scan.Failure = CommandFailureText(*Device());
        return Step::Closing;
    }
    // Both positions move to the new start, so the next sample is due 75 past it and the distance
    // from p is not taken as a jump.
    LBA = static_cast<int32_t>(next);
    scan.LastPoll = scan.LastSample = static_cast<int32_t>(next);
    return Step::Poll;
}

// ---- The scan of a drive with its own scan (DF commands) --------------------------------------

void BlerThread::ScanCDVendor() {
    AtapiDevice& d = *Device();
    ResetCounters();
    SetStatus("Starting up drive ...");
    if (Prm.SampleCount) Prm.SampleCount->store(0);
    d.WaitNoUnitAttention();
    if (!d.GetReadBuffer()) {
        Fail(kNoReadBuffer);
        return;
    }
    if (!d.StartUnit() || !SetScanSpeed(d, Prm.Speed, false)) return PreparationFailed();
    // The table is read before FixStart, which needs it to move a start out of a gap.
    ReadSessionTable();
    FixStart();
    for (uint32_t lba = 0; lba < kVendorWarmUpSectors; ++lba) {
        ReadOneSector(d, lba);
        ProcessMessages();
        if (Terminated()) return;  // the drive's scan has not started: nothing to close
    }
    // The vendor scan is started with DF07 and DF01 with 0, between two speed settings; DF01 is
    // sent again with 1 after the loop.
    if (!SetScanSpeed(d, Prm.Speed, false) || !d.VendorDF07(0) || !d.VendorDF01(0) ||
        !SetScanSpeed(d, Prm.Speed, false))
        return PreparationFailed();

    CdScan scan;
    // The error path of this scan: one error, 75 sectors on from the last position, an
    // unreadable record there when a sample is due.
    const auto errorPath = [&]() -> Step {
        // LBA is negative only after the last position read lay in the lead-in: there is no place
        // to move on from, so polling goes on.
        if (LBA < 0) return Step::Poll;
        CountError();
        // Example: last poll 4000 gives target 4075; with no poll yet the target is the range
        // start.
        const int32_t target = scan.NextAfter(scan.LastPoll, Prm.StartLBA);
        if (static_cast<uint32_t>(target) >= Prm.EndLBA) return Step::EndCheck;
        SetCdPosition(target);
        // Eight attempts in all, each retry counting one more error; a stop between attempts
        // closes without a failure cause.
        for (int attempt = 1; !SeekTo(static_cast<uint32_t>(target)); ++attempt) {
            if (Terminated()) return Step::Closing;
            if (attempt == kErrorSeekAttempts) {
                scan.Failure = CommandFailureText(d);
                return Step::Closing;
            }
            CountError();
        }
        // A marker only when a sample is due, keeping the list's 75-sector spacing.
        if (target >= scan.LastSample + kSampleStep) {
            AddCdMarker(target);
            scan.LastSample = target;
        }
        scan.LastPoll = target;
        // Example: end 10000 and target 9930: 9930 + 75 reaches the end, so the end check follows.
        return Prm.EndLBA <= static_cast<uint32_t>(target) + kSampleStep ? Step::EndCheck : Step::Poll;
    };
    const auto poll = [&]() -> Step {
        // A new stall watch for each pass, so the stall time starts over after every restart.
        StallWatch<std::pair<int32_t, int32_t>> stall(kStallSeconds);
        for (;;) {
            if (Terminated()) return Step::Closing;
            if (scan.Stalled(stall)) return Step::Closing;
            Step next = Step::Poll;
            bool failed = !d.ReadScanPosition() || !AnsweredAtLeast(d, kPositionBytes);
            int32_t p = 0;
            if (!failed) {
                const uint8_t* b = d.GetReadBuffer();
                p = CdPositionToLba(FromBcd(b[0]), FromBcd(b[1]), FromBcd(b[2]));
                LBA = p;
                // A position behind the last poll: in the lead-in it is skipped; within 75 of the
                // range end, counted from the last poll, the scan has ended; anything else is an
                // error.
                if (p < scan.LastPoll) {
                    if (p < 0) continue;  // lead-in
                    if (Prm.EndLBA - static_cast<uint32_t>(scan.LastPoll) <= static_cast<uint32_t>(kSampleStep))
                        return Step::EndCheck;
                    failed = true;
                }
            }
            if (!failed) {
                if (!IsInSession(static_cast<uint32_t>(p) + kGapLookAhead)) {
                    next = StepGap(scan, p);
                    if (next != Step::Poll) return next;
                    continue;
                }
                // Not yet 75 past the last sample: only the poll position moves on.
                if (p < scan.LastSample + kSampleStep) {
                    scan.LastPoll = p;
                    continue;
                }
                // Every due sample is counted, also one that the jump check or a failed counter
                // read turns into an error.
                CountSample();
                scan.MeasureSpeed(SpeedKBs, p);
                // Example: last poll 1000 and p 1225: 225 sectors went unseen, so this is an
                // error, not a sample.
                if (scan.LastPoll != -1 && p - scan.LastPoll >= kForwardJump) {
                    failed = true;
                } else if (!d.ReadScanCounters() || !AnsweredAtLeast(d, kCounterBytes)) {
                    failed = true;
                } else {
                    AddCdSample(p, d.GetBE16(0), d.GetBE16(2));
                    if (Prm.EndLBA <= static_cast<uint32_t>(p) + kSampleStep) return Step::EndCheck;
                    // Only after DF97 succeeds do both positions move to p; a failed DF97 takes
                    // the error path.
                    if (d.VendorDF97(0, 0)) {
                        scan.LastSample = scan.LastPoll = p;
                        continue;
                    }
                    failed = true;
                }
            }
            next = errorPath();
            if (next != Step::Poll) return next;
        }
    };

    // Each pass settles at the start for 6 seconds of DF97, seeks to the start again and polls;
    // only an end without a single sample goes round again.
    for (;;) {
        const bool settled = RepeatAtStart(scan, kSettleSeconds, [&] {
            if (d.VendorDF97(0, 0)) return true;
            scan.Failure = CommandFailureText(d);
            return false;
        });
        if (!settled || !SeekToStart(scan)) break;
        SetStatus("Scanning ...");
        scan.Timer.Start(true);
        // A scan that ended without a single sample starts over, settling included.
        if (!EndedWithoutSample(poll())) break;
    }
    // Sent on every way out of the loop, before the final status names the failure, if any.
    d.VendorDF01(1);
    ShowFinalStatus(scan.Failure);
}

// ---- The scan of a DVD-ROM reader (F3 0E) -----------------------------------------------------

void BlerThread::ScanCD() {
    AtapiDevice& d = *Device();
    ResetCounters();
    if (!d.GetReadBuffer()) {
        Fail(kNoReadBuffer);
        return;
    }
    if (Prm.SampleCount) Prm.SampleCount->store(0);
    SetStatus("Starting up drive ...");
    d.WaitNoUnitAttention();
    // The start and first seek are not checked here; the speed setting is the first command whose
    // failure ends the scan.
    d.StartUnit();
    d.Seek10(Prm.StartLBA, 0);
    if (!SetScanSpeed(d, Prm.Speed, false)) return PreparationFailed();
    ReadSessionTable();
    FixStart();

    CdScan scan;
    // The skip path: the message, an unreadable record 75 sectors after the last sample.
    const auto skipPath = [&](const std::string& message) -> Step {
        SetStatus(message);
        // Unlike the vendor error path, the target counts from the last sample, and a marker is
        // added each time.
        const int32_t target = scan.NextAfter(scan.LastSample, Prm.StartLBA);
        if (static_cast<uint32_t>(target) >= Prm.EndLBA) return Step::EndCheck;
        SetCdPosition(target);
        d.Seek10(static_cast<uint32_t>(target), 0);
        AddCdMarker(target);
        scan.LastSample = target;
        return Prm.EndLBA <= static_cast<uint32_t>(target) + kSampleStep ? Step::EndCheck : Step::Poll;
    };
    const auto skipped = [&] {
        return Format("PUH Skipped at LBA %Xh , ignore 1 ECC block !", static_cast<uint32_t>(scan.LastSample));
    };
    const auto poll = [&]() -> Step {
        StallWatch<std::pair<int32_t, int32_t>> stall(kStallSeconds);
        for (;;) {
            if (Terminated()) return Step::Closing;
            if (scan.Stalled(stall)) return Step::Closing;
            std::string message;
            // A failed poll counts one error; the sense decides whether it becomes a skip
            // (unrecovered read error, or servo error 03/09/00) or closes the scan.
            if (!d.VendorF30E(0x10) || !AnsweredAtLeast(d, kReaderPollBytes)) {
                CountError();
                const uint32_t last = static_cast<uint32_t>(scan.LastSample);
                // A good status means the command ran but answered fewer than 8 bytes.
                if (d.LastCommand.Status == CommandStatus::Good) {
                    scan.Failure = kShortAnswerText;
                    return Step::Closing;
                }
                if (d.SenseKeyAscIs(0x03, 0x11)) {
                    message = Format(" Unrecovered read error at LBA %Xh ", last) + d.GetSenseCode();
                } else if (d.SenseIs(0x03, 0x09, 0x00)) {
                    message = Format("Servo error 030900 after LBA %Xh", last);
                } else {
                    scan.Failure = CommandFailureText(d);
                    return Step::Closing;
                }
            } else {
                const uint8_t* b = d.GetReadBuffer();
                // The reader gives the position in plain binary, not in BCD as the vendor scan
                // does.
                const int32_t p = CdPositionToLba(b[1], b[2], b[3]);
                LBA = p;
                if (b[1] == 0 && b[2] < 2) continue;  // lead-in
                // A position behind the last sample is a skip backwards: one error and a marker 75
                // past the last sample.
                if (p < scan.LastSample) {
                    CountError();
                    message = skipped();
                } else if (!IsInSession(static_cast<uint32_t>(p) + kGapLookAhead)) {
                    const Step next = StepGap(scan, p);
                    if (next != Step::Poll) return next;
                    continue;
                } else if (p < scan.LastSample + kSampleStep) {
                    scan.LastPoll = p;
                    continue;
                } else {
                    CountSample();
                    scan.MeasureSpeed(SpeedKBs, p);
                    if (scan.LastPoll != -1 && p - scan.LastPoll >= kForwardJump) {
                        // A jump forward loses what lay between: counted and shown as a skip.
                        CountError();
                        message = skipped();
                    } else {
                        AddCdSample(p, d.GetBE16(4), d.GetBE16(6));
                        if (Prm.EndLBA <= static_cast<uint32_t>(p) + kSampleStep) return Step::EndCheck;
                        scan.LastSample = scan.LastPoll = p;
                        continue;
                    }
                }
            }
            const Step next = skipPath(message);
            if (next != Step::Poll) return next;
        }
    };

    // Each pass: a seek to the start and 10 seconds of single-sector reads, the speed set again,
    // another seek to the start, then polling.
    for (;;) {
        uint32_t lba = 0;
        const bool warm = RepeatAtStart(scan, kReaderWarmUpSeconds, [&] {
            ReadOneSector(d, lba++);
            return true;
        });
        if (!warm) break;
        if (!SetScanSpeed(d, Prm.Speed, false)) return PreparationFailed();
        if (!SeekToStart(scan)) break;
        SetStatus("Scanning ...");
        scan.Timer.Start(true);
        if (!EndedWithoutSample(poll())) break;
    }
    // The unit is stopped after any break of the loop, before the final status.
    d.StopUnit();
    ShowFinalStatus(scan.Failure);
}

}  // namespace velkor

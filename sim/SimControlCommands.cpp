// The simulated drive's speed, recording and unit control: SET CD SPEED, GET PERFORMANCE, the
// write parameters page (MODE SENSE / MODE SELECT), the DVD region (REPORT KEY / SEND KEY),
// the tray and spindle (GET EVENT STATUS, START STOP UNIT), FORMAT UNIT, WRITE(10), and
// reads timed by the drive's speed profile.
#include <algorithm>
#include <cmath>
#include <limits>

#include "drive/OpCodes.h"
#include "drive/RegionState.h"
#include "platform/Clock.h"
#include "sim/SimHandlers.h"
#include "sim/SimReplies.h"

namespace velkor {

using namespace sim_reply;

namespace {

// Bytes per block that WRITE(10) expects in its data for each block of the transfer length.
constexpr uint32_t kBlockSize = 2048;
// The SET CD SPEED value that asks for the drive's maximum.
constexpr uint16_t kMaximumSpeed = 0xFFFF;
// Nominal and measured kB/s per 1x. Their ratios convert between what commands carry and what the
// speed profiles hold.
constexpr double kCdSpeedUnit = 176.0, kCdMeasuredUnit = 150.0;
constexpr double kDvdSpeedUnit = 1385.0, kDvdMeasuredUnit = 1350.0;
// Every non-sequential access pays this base time, plus the stroke time scaled by the seek
// distance as a fraction of the disc.
constexpr double kSeekBaseSeconds = 0.0015;
constexpr double kSeekStrokeSeconds = 0.012;
// A format time at or above this value is treated as never ending.
constexpr double kEndlessFormatSeconds = 1e9;

DriveControlState& Control(SimDrive& drive) { return drive.Model().Control; }

// A speed asked in kB/s as SET CD SPEED carries it, as a cap in measured kB/s; 0: no cap.
double SpeedCap(uint16_t requested, bool dvd) {
    // Both 0 and 0xFFFF mean no cap.
    if (requested == kMaximumSpeed || requested == 0) return 0.0;
    // On a CD, a request of 1764 becomes 1764 * 150 / 176, about 1503.4 measured kB/s.
    return dvd ? requested * kDvdMeasuredUnit / kDvdSpeedUnit : requested * kCdMeasuredUnit / kCdSpeedUnit;
}

// Measured kB/s as the kB/s that GET PERFORMANCE reports.
uint32_t ReportedSpeed(double measured, bool dvd) {
    // The inverse of SpeedCap, rounded: a measured 1350 on a DVD is reported as 1385.
    return static_cast<uint32_t>(std::lround(dvd ? measured * kDvdSpeedUnit / kDvdMeasuredUnit
                                                 : measured * kCdSpeedUnit / kCdMeasuredUnit));
}

// A format counts as running only while the clock is before its done time. The endless format sets
// that time to the int64 maximum.
bool FormatRunning(SimDrive& drive) { return CurrentClock().Ticks() < Control(drive).FormatDoneNs; }

// Not ready, format in progress, with how far the format has come.
SimAnswer FormatInProgress(SimDrive& drive) {
    const DriveControlState& c = Control(drive);
    // Sense key 2 with ASC 04h and ASCQ 04h.
    SimAnswer a = SimAnswer::Check(0x02, 0x04, 0x04);
    const double span = double(c.FormatDoneNs - c.FormatStartNs);
    // A zero span counts as finished. Progress is scaled to 0..65535, so halfway reports 32767.
    const double done = span > 0 ? double(CurrentClock().Ticks() - c.FormatStartNs) / span : 1.0;
    drive.ReportProgress(static_cast<uint16_t>(std::clamp(done, 0.0, 1.0) * 65535.0));
    return a;
}

SimAnswer SetCdSpeed(SimDrive& drive, const ScsiRequest& request) {
    // Bytes 2-3 and 4-5 are stored as sent. They become caps only when reads and writes are timed.
    Control(drive).RequestedReadSpeed = static_cast<uint16_t>(Field16(request, 2));
    Control(drive).RequestedWriteSpeed = static_cast<uint16_t>(Field16(request, 4));
    return SimAnswer::Good();
}

// Write speed descriptors (type 3): the fastest first, then the lower steps of the medium.
SimAnswer GetPerformance(SimDrive& drive, const ScsiRequest& request) {
    const DriveControlState& c = Control(drive);
    if (!c.AnswersPerformance) return InvalidOpcode();
    // Only type 3, write speed descriptors, is answered.
    if (request.Cdb[10] != 0x03) return InvalidField();
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    const bool dvd = disc.IsDvd();
    const double read = (dvd ? c.DvdRead : c.CdRead).MaxSpeed();
    // A disc this drive cannot write reports a write speed of 0 in every descriptor.
    const double write = Writable(disc, drive.Model().Capabilities) ? (dvd ? c.DvdWrite : c.CdWrite).MaxSpeed() : 0.0;
    const double steps[] = {1.0, 0.5, 0.25};
    // Bytes 8-9 give the number of descriptors wanted, and at most three are built. Wanting 2
    // gives 8 + 32 = 40 bytes with a data length of 36.
    const uint32_t wanted = Field16(request, 8);
    std::vector<uint8_t> d(8, 0);
    for (size_t i = 0; i < std::size(steps) && i < wanted; ++i) {
        const size_t pos = d.size();
        d.resize(pos + 16, 0);
        // Each descriptor's end LBA is the disc's last block, or 0 for a disc of no capacity.
        Put32(d, pos + 4, disc.Capacity ? disc.Capacity - 1 : 0);
        Put32(d, pos + 8, ReportedSpeed(read, dvd));
        Put32(d, pos + 12, ReportedSpeed(write * steps[i], dvd));
    }
    // The data length does not count its own four bytes.
    Put32(d, 0, static_cast<uint32_t>(d.size() - 4));
    return SimAnswer::Good(SimDrive::Reply(request, d.data(), d.size()));
}

// The write parameters page; every other page goes to the drive's other pages.
SimDrive::Handler ModeSenseWithWriteParameters(SimDrive::Handler others) {
    return [others](SimDrive& drive, const ScsiRequest& request) -> SimAnswer {
        // The page code is in the low six bits of byte 2. Other pages go to the wrapped handler,
        // or get an invalid field when there is none.
        if ((request.Cdb[2] & 0x3F) != 0x05) return others ? others(drive, request) : InvalidField();
        const DriveCapabilities& caps = drive.Model().Capabilities;
        // A drive that writes none of CD-R, CD-RW or DVD-R has no write parameters page.
        if (!caps.WritesCdR && !caps.WritesCdRw && !caps.WritesDvdR) return InvalidField();
        const auto& page = Control(drive).WriteParameters;
        std::vector<uint8_t> d(8, 0);
        // An 8-byte mode parameter header with no block descriptors, then the stored page.
        d.insert(d.end(), page.begin(), page.end());
        // The mode data length does not count its own two bytes.
        Put16(d, 0, static_cast<uint32_t>(d.size() - 2));
        // The allocation length in bytes 7-8 is handed to Data with the full reply.
        return Data(request, d, Field16(request, 7));
    };
}

SimAnswer ModeSelect10(SimDrive& drive, const ScsiRequest& request) {
    // The PF bit must be set.
    if ((request.Cdb[1] & 0x10) == 0) return InvalidField();  // only page format
    const uint32_t length = Field16(request, 7);
    // The parameter list length in bytes 7-8 must fit within the data actually sent.
    if (request.Direction != DataDirection::Out || !request.Data || request.Length < length) return InvalidField();
    auto& page = Control(drive).WriteParameters;
    // The block descriptor length is in bytes 6-7 of the header. The page follows the 8-byte
    // header and those descriptors, so with none it starts at byte 8.
    const uint32_t descriptors = length >= 8 ? (uint32_t{request.Data[6]} << 8 | request.Data[7]) : 0;
    const size_t at = 8 + descriptors;
    // The page code, its length and the byte with the write type must all be in the list.
    if (length < at + 3 || (request.Data[at] & 0x3F) != 0x05) return SimAnswer::Check(0x05, 0x26, 0x00);
    const uint8_t writeType = request.Data[at + 2] & 0x0F;
    // Only write types 0 to 4 are accepted.
    if (writeType > 4) return SimAnswer::Check(0x05, 0x26, 0x00);
    // Copying starts at page byte 2, so the stored page code and length are kept. With a list
    // length of 28 and no descriptors, 18 bytes are copied, unless the stored page is shorter.
    const size_t n = std::min<size_t>(page.size() - 2, length - at - 2);
    std::copy(request.Data + at + 2, request.Data + at + 2 + n, page.begin() + 2);
    // Reports the whole parameter list as transferred.
    SimAnswer a = SimAnswer::Good(length);
    return a;
}

SimAnswer ReportKey(SimDrive& drive, const ScsiRequest& request) {
    const DriveControlState& c = Control(drive);
    // Only key format 08h with key class 0 is answered, and only on a drive with region playback.
    if ((request.Cdb[10] & 0x3F) != 0x08 || request.Cdb[7] != 0 || !c.RegionPlayback) return InvalidField();
    const auto state = EncodeRpcState(c.Region.State);
    return Data(request, std::vector<uint8_t>(state.begin(), state.end()), Field16(request, 8));
}

SimAnswer SendKey(SimDrive& drive, const ScsiRequest& request) {
    DriveControlState& c = Control(drive);
    // Only key format 06h with key class 0 is accepted, and only on a drive with region playback.
    if ((request.Cdb[10] & 0x3F) != 0x06 || request.Cdb[7] != 0 || !c.RegionPlayback) return InvalidField();
    if (request.Direction != DataDirection::Out || !request.Data || request.Length < kRpcDataLength ||
        Field16(request, 8) < kRpcDataLength)
        return SimAnswer::Check(0x05, 0x1A, 0x00);  // parameter list length error
    // The new region mask is byte 4 of the parameter data.
    switch (c.Region.SetRegionMask(request.Data[4])) {
    case sim::RegionModel::Change::Made: return SimAnswer::Good(kRpcDataLength);
    case sim::RegionModel::Change::NoneLeft: return SimAnswer::Check(0x05, 0x6F, 0x05);
    case sim::RegionModel::Change::InvalidMask: break;
    }
    // An invalid mask, and any other result, ends as an invalid field in the parameter list.
    return SimAnswer::Check(0x05, 0x26, 0x00);
}

SimAnswer GetEventStatus(SimDrive& drive, const ScsiRequest& request) {
    // Only polled requests are answered; bit 0 of byte 1 must be set.
    if ((request.Cdb[1] & 1) == 0) return InvalidField();  // only polled
    std::vector<uint8_t> d(4, 0);
    d[3] = 0x10;  // the media class is supported
    // Byte 4 bit 4 asks for the media class.
    if (request.Cdb[4] & 0x10) {
        d.resize(8, 0);
        d[2] = 0x04;  // media event
        // Bit 0 is the tray open, bit 1 a medium present.
        d[5] = static_cast<uint8_t>((drive.TrayOpen() ? 0x01 : 0x00) | (HasDisc(drive) ? 0x02 : 0x00));
    } else {
        d[2] = 0x80;  // no event available
    }
    // The event data length does not count its own two bytes, so it is 6 with a media event and 2
    // without.
    Put16(d, 0, static_cast<uint32_t>(d.size() - 2));
    return Data(request, d, Field16(request, 7));
}

SimAnswer StartStopUnit(SimDrive& drive, const ScsiRequest& request) {
    // LoEj is bit 1 of byte 4, Start bit 0.
    const bool loej = request.Cdb[4] & 0x02;
    const bool start = request.Cdb[4] & 0x01;
    DiscModel& disc = drive.Disc();
    if (loej && !start) {  // eject
        disc.TrayOpen = true;
        drive.SetMediumPresent(false);
        Control(drive).Spinning = false;
        SimAnswer a = SimAnswer::Good();
        // Seconds is how long the simulated drive holds the command.
        a.Seconds = 1.5;
        return a;
    }
    if (loej && start) {  // load
        const bool wasOpen = disc.TrayOpen;
        disc.TrayOpen = false;
        drive.SetMediumPresent(disc.Kind != DiscKind::None);
        // Closing the tray on DiscKind::None leaves no medium and the spindle stopped.
        Control(drive).Spinning = drive.MediumPresent();
        // A disc that comes in is reported once, as a unit attention.
        if (wasOpen && drive.MediumPresent()) drive.AddFault(SimFault::SenseAt(-1, 1, 0x06, 0x28, 0x00));
        SimAnswer a = SimAnswer::Good();
        // Closing a tray that was already closed costs almost nothing.
        a.Seconds = wasOpen ? 2.0 : 0.001;
        return a;
    }
    // Stopping works without a disc; starting needs one.
    if (start && !HasDisc(drive)) return NoMedium(drive);
    Control(drive).Spinning = start;
    SimAnswer a = SimAnswer::Good();
    a.Seconds = start ? 0.8 : 0.3;
    return a;
}

// Formatting leaves one empty track over the whole disc, writable from its start.
void Formatted(DiscModel& disc) {
    disc.FormatDescriptorType = 2;
    disc.Status = DiscStatus::Appendable;
    disc.LastSessionClosed = false;
    disc.RecordedEnd = 0;
    TrackModel t;
    t.Number = 1;
    t.Session = 1;
    t.Start = 0;
    t.Size = disc.Capacity;
    t.FreeBlocks = disc.Capacity;
    t.Blank = true;
    // Only DVD-RW and CD-RW get a fixed-packet track.
    t.FixedPacket = disc.Kind == DiscKind::DvdMinusRw || disc.Kind == DiscKind::CdRw;
    t.NwaValid = true;
    t.NextWritable = 0;
    disc.Tracks = {t};
}

SimAnswer FormatUnit(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    DiscModel& disc = drive.Disc();
    if (!Rewritable(disc) || !Writable(disc, drive.Model().Capabilities)) return IncompatibleMedium();
    // A second format while one runs is refused with its progress.
    if (FormatRunning(drive)) return FormatInProgress(drive);
    if ((request.Cdb[1] & 0x10) == 0) return InvalidField();  // a format list is always sent
    // Twelve bytes hold the 4-byte list header and one 8-byte descriptor.
    if (request.Direction != DataDirection::Out || !request.Data || request.Length < 12)
        return SimAnswer::Check(0x05, 0x1A, 0x00);
    const uint8_t* list = request.Data;
    // The command is immediate only when both bit 1 (IMMED) and bit 7 (FOV) of header byte 1 are
    // set.
    const bool immediate = (list[1] & 0x02) && (list[1] & 0x80);
    // The format type is in the upper six bits of byte 4 of the descriptor.
    const uint8_t formatType = list[8] >> 2;
    DriveControlState& c = Control(drive);
    // Types 13h, 15h and 26h take the quick time; every other type takes the full time.
    const bool quick = formatType == 0x13 || formatType == 0x15 || formatType == 0x26;
    const double seconds = quick ? c.QuickFormatSeconds : c.FullFormatSeconds;
    // The disc takes its formatted state at once. Any wait lies only in the answer's Seconds and
    // in FormatDoneNs.
    Formatted(disc);
    SimAnswer a = SimAnswer::Good(12);
    // A format of infinite (or absurd) length never completes.
    const bool endless = !(seconds < kEndlessFormatSeconds);
    if (immediate || endless) {
        // Only immediate or endless formats set a deadline. A finite, non-immediate format holds
        // the command for its whole time, so later commands never find it running.
        c.FormatStartNs = CurrentClock().Ticks();
        c.FormatDoneNs = endless ? std::numeric_limits<int64_t>::max()
                                 : c.FormatStartNs + static_cast<int64_t>(seconds * 1e9);
    }
    if (!immediate && endless) {
        // The drive holds the command until the host gives up on it.
        a = FormatInProgress(drive);
        // The answer takes the host's time-out, or 60 seconds when none was given.
        a.Seconds = request.TimeoutSeconds ? request.TimeoutSeconds : 60.0;
    } else if (!immediate) {
        a.Seconds = seconds;
    }
    return a;
}

// Commands that need the medium wait while a format runs.
SimDrive::Handler BusyWhileFormatting(SimDrive::Handler next) {
    return [next](SimDrive& drive, const ScsiRequest& request) -> SimAnswer {
        // Checked before the wrapped handler runs, so that handler never sees a disc that is still
        // formatting.
        if (FormatRunning(drive)) return FormatInProgress(drive);
        return next ? next(drive, request) : InvalidOpcode();
    };
}

double Seconds(const sim::SpeedProfile& profile, uint32_t lba, uint32_t blocks, double cap, bool sequential,
               uint32_t from, uint32_t capacity) {
    double seconds = profile.SecondsFor(lba, blocks, cap);
    if (!sequential) {
        // The difference is taken in the order that keeps the unsigned subtraction from wrapping.
        const double distance = from > lba ? from - lba : lba - from;
        // With a capacity of 100000 and a distance of 50000, 0.0015 + 0.012 * 0.5 = 0.0075 s is
        // added. The max with 1 avoids dividing by zero on an empty disc.
        seconds += kSeekBaseSeconds + kSeekStrokeSeconds * std::min(1.0, distance / std::max<double>(capacity, 1));
    }
    return seconds;
}

// Reads take as long as the speed profile says at their LBA (under the speed asked for); a
// read that goes on where the last one ended has no access time.
SimDrive::Handler TimedRead(SimDrive::Handler read) {
    return [read](SimDrive& drive, const ScsiRequest& request) -> SimAnswer {
        if (!read) return InvalidOpcode();
        // The position is read before the wrapped read runs, so sequential access is judged
        // against where the previous access ended.
        const uint32_t from = drive.Scan().Position(CurrentClock().Ticks());
        SimAnswer a = read(drive, request);
        // A failed read keeps whatever timing the wrapped handler gave it.
        if (a.Status != scsi_status::Good) return a;
        const DriveControlState& c = Control(drive);
        const bool dvd = drive.Disc().IsDvd();
        // The LBA is in bytes 2-5 and the block count in bytes 7-8.
        const uint32_t lba = Field32(request, 2);
        a.Seconds = Seconds(dvd ? c.DvdRead : c.CdRead, lba, Field16(request, 7), SpeedCap(c.RequestedReadSpeed, dvd),
                            from == lba, from, drive.Disc().Capacity);
        return a;
    };
}

SimAnswer Write10(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    DiscModel& disc = drive.Disc();
    if (!Writable(disc, drive.Model().Capabilities)) return IncompatibleMedium();
    // A complete disc that cannot be rewritten is refused with ASC 21h, ASCQ 02h.
    if (disc.Status == DiscStatus::Complete && !Rewritable(disc)) return SimAnswer::Check(0x05, 0x21, 0x02);
    const uint32_t lba = Field32(request, 2);
    const uint32_t blocks = Field16(request, 7);
    // The 64-bit sum keeps an LBA near 2^32 from wrapping past the capacity check.
    if (static_cast<uint64_t>(lba) + blocks > disc.Capacity) return OutOfRange();
    // At most 65535 blocks of 2048 bytes, so the product fits in 32 bits.
    if (request.Direction != DataDirection::Out || request.Length < blocks * kBlockSize) return InvalidField();

    // Writing at the next writable address of the open track records it there.
    if (!disc.Tracks.empty()) {
        TrackModel& t = disc.Tracks.back();
        if (t.NwaValid && t.NextWritable == lba) {
            t.NextWritable += blocks;
            t.FreeBlocks = t.FreeBlocks > blocks ? t.FreeBlocks - blocks : 0;
            // The first write into a blank track restarts its size from zero. The max then gives
            // the written extent: start 0 with 32 blocks gives a size of 32.
            if (t.Blank) t.Size = 0;
            t.Blank = false;
            t.Size = std::max(t.Size, t.NextWritable - t.Start);
        } else if (!Rewritable(disc)) {
            return SimAnswer::Check(0x05, 0x21, 0x02);  // invalid address for write
        }
    }
    // High-water mark of written blocks; the range check above keeps lba + blocks within the
    // capacity.
    disc.RecordedEnd = std::max(disc.RecordedEnd, lba + blocks);
    if (disc.Status == DiscStatus::Blank) disc.Status = DiscStatus::Appendable;

    const DriveControlState& c = Control(drive);
    const bool dvd = disc.IsDvd();
    const uint32_t from = drive.Scan().Position(CurrentClock().Ticks());
    SimAnswer a = SimAnswer::Good(blocks * kBlockSize);
    a.Seconds = Seconds(dvd ? c.DvdWrite : c.CdWrite, lba, blocks, SpeedCap(c.RequestedWriteSpeed, dvd), from == lba,
                        from, disc.Capacity);
    // Moving the scan position to the end means the next access at that LBA counts as sequential.
    drive.Scan().Place(lba + blocks);
    return a;
}

SimAnswer SynchronizeCache(SimDrive& drive, const ScsiRequest&) {
    if (!HasDisc(drive)) return NoMedium(drive);
    return SimAnswer::Good();
}

}  // namespace

// The profile speed at lba, capped by the requested read speed. On a DVD, a groove scan is also
// capped by DvdGrooveScanKBps.
double ScanReadKBps(const SimDrive& drive, uint32_t lba, bool groove) {
    const DriveControlState& c = drive.Model().Control;
    const bool dvd = drive.Disc().IsDvd();
    double speed = (dvd ? c.DvdRead : c.CdRead).SpeedAt(lba);
    const double cap = SpeedCap(c.RequestedReadSpeed, dvd);
    if (cap > 0.0) speed = std::min(speed, cap);
    return groove && dvd ? std::min(speed, c.DvdGrooveScanKBps) : speed;
}

// Each wrapped handler is fetched with HandlerFor before Handle replaces it, so handlers installed
// earlier for those opcodes must already be in place.
void InstallControlHandlers(SimDrive& drive) {
    drive.Handle(opcode::SetCDSpeed, SetCdSpeed);
    drive.Handle(opcode::GetPerformance, GetPerformance);
    drive.Handle(opcode::ModeSense10, ModeSenseWithWriteParameters(drive.HandlerFor(opcode::ModeSense10)));
    drive.Handle(opcode::ModeSelect10, ModeSelect10);
    drive.Handle(opcode::ReportKey, ReportKey);
    drive.Handle(opcode::SendKey, SendKey);
    drive.Handle(opcode::GetEventStatus, GetEventStatus);
    drive.Handle(opcode::StartStopUnit, StartStopUnit);
    drive.Handle(opcode::FormatUnit, FormatUnit);
    drive.Handle(opcode::Write10, BusyWhileFormatting(Write10));
    drive.Handle(opcode::SynchronizeCache, SynchronizeCache);
    // The format check runs first, then the read timing, then the read handler that was installed
    // before.
    drive.Handle(opcode::Read10, BusyWhileFormatting(TimedRead(drive.HandlerFor(opcode::Read10))));
    drive.Handle(opcode::TestUnitReady, BusyWhileFormatting(drive.HandlerFor(opcode::TestUnitReady)));
}

}  // namespace velkor

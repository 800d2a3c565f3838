// The chipset's vendor commands on the simulated drive: media id and media list, book type,
// flash id, laser power, drive memory and buffer, and the scans' positioning and counters.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "drive/OpCodes.h"
#include "platform/Clock.h"
#include "sim/SimHandlers.h"
#include "sim/SimReplies.h"

namespace velkor {

using namespace sim_reply;

namespace {

constexpr uint32_t kVendorAnswerLength = 128;
constexpr double kVendorSeconds = 0.004;

SimAnswer Reject(const SimDrive& drive) {
    const SimSense& s = drive.Model().VendorCommands.Reject;
    return SimAnswer::Check(s.Key, s.Asc, s.Ascq);
}

SimAnswer Quick(SimAnswer a) {
    a.Seconds = kVendorSeconds;
    return a;
}

SimAnswer Fixed(const ScsiRequest& request, std::vector<uint8_t> data) {
    data.resize(kVendorAnswerLength, 0);
    return Quick(Data(request, data, kVendorAnswerLength));
}

uint8_t FromBcd(uint8_t b) { return static_cast<uint8_t>((b >> 4) * 10 + (b & 0x0F)); }
uint8_t ToBcd(int n) { return static_cast<uint8_t>((n / 10) << 4 | (n % 10)); }

uint32_t DataEnd(const DiscModel& disc) { return disc.RecordedEnd ? disc.RecordedEnd : disc.Capacity; }

// Where the groove ends, written or not: at the lead-out start the ATIP gives on a CD, at the
// full capacity on a DVD (on a pressed DVD that is where its data ends). A CD without an ATIP
// has no groove to follow: its scan ends with the data.
uint32_t GrooveEnd(const DiscModel& disc) {
    if (!disc.IsCd()) return std::max(disc.Capacity, disc.RecordedEnd);
    if (!disc.Atip.Present) return DataEnd(disc);
    return static_cast<uint32_t>(std::max(0, disc.Atip.LastLeadOutStart.ToLba()));
}

// Where reading on from lba stops: a dual-layer disc's scan ends at the end of layer 0 until
// the pickup was moved onto layer 1.
uint32_t ReadOnEnd(const DiscModel& disc, uint32_t lba, bool groove) {
    const uint32_t end = groove ? GrooveEnd(disc) : DataEnd(disc);
    if (disc.Layers > 1 && disc.Layer0Size && lba < disc.Layer0Size) return std::min(end, disc.Layer0Size);
    return end;
}

// The error counts the decoder meets at lba.
std::pair<uint16_t, uint16_t> CountsAt(const DiscModel& disc, uint32_t lba) {
    for (const ErrorZone& z : disc.Errors.Zones)
        if (lba >= z.Start && lba < z.End) return {z.First, z.Second};
    return {disc.Errors.BaseFirst, disc.Errors.BaseSecond};
}

// The sense a position poll at lba fails with; key 0 when it succeeds.
SimAnswer PollSense(const DiscModel& disc, uint32_t lba) {
    for (const ErrorZone& z : disc.Errors.Unreadable)
        if (lba >= z.Start && lba < z.End) return Quick(SimAnswer::Check(0x03, 0x11, 0x00));
    for (const SenseZone& z : disc.Errors.PollSenses)
        if (lba >= z.Start && lba < z.End) return Quick(SimAnswer::Check(z.Key, z.Asc, z.Ascq));
    return SimAnswer{};
}

// Where the pickup is now, in whole steps of the scan from where it was placed. The first
// poll after it was placed starts it reading on, at the speed the drive scans there under the
// speed last set, along the groove or the data as the scan chose. A scripted position takes
// the place of the next poll's answer (64 bits: below 0 or beyond 32 bits as a test needs).
int64_t PollPosition(SimDrive& drive, bool groove) {
    const DiscModel& disc = drive.Disc();
    SimScanState& scan = drive.Scan();
    const int64_t now = CurrentClock().Ticks();
    std::optional<int64_t> scripted;
    if (!scan.Script.empty()) {
        scripted = scan.Script.front();
        scan.Script.pop_front();
        scan.Place(static_cast<uint32_t>(std::clamp<int64_t>(*scripted, 0, UINT32_MAX)));
    }
    const uint32_t from = scan.Position(now);
    scan.StartMoving(now, ScanReadKBps(drive, from, groove) / 2.0, ReadOnEnd(disc, from, groove));
    // The drive reports whole steps of its scan: a second of CD time, an ECC block of a DVD.
    const uint32_t step = disc.IsCd() ? 75 : 16;
    const uint32_t moved = scan.Position(now) - scan.Anchor;
    const int64_t at = scripted ? *scripted : int64_t{scan.Anchor} + moved / step * step;
    const auto [first, second] = CountsAt(disc, static_cast<uint32_t>(std::clamp<int64_t>(at, 0, UINT32_MAX)));
    scan.First = first;
    scan.Second = second;
    return at;
}

// DF 00 xx: media id (03 01), media list (03 00), laser power (04), book type (0F).
SimAnswer Df00(SimDrive& drive, const ScsiRequest& request) {
    const VendorSupport& v = drive.Model().VendorCommands;
    const DiscModel& disc = drive.Disc();
    switch (request.Cdb[2]) {
    case df_media::Ids:
        if (request.Cdb[3] == 0x01) {
            if (!HasDisc(drive)) return NoMedium(drive);
            std::vector<uint8_t> id(12, 0);
            if (disc.Kind == DiscKind::DvdPlusR || disc.Kind == DiscKind::DvdPlusRw || disc.Kind == DiscKind::DvdPlusRDl) {
                std::copy_n(disc.PlusManufacturerId.begin(), std::min<size_t>(8, disc.PlusManufacturerId.size()), id.begin());
                std::copy_n(disc.PlusMediaTypeId.begin(), std::min<size_t>(3, disc.PlusMediaTypeId.size()), id.begin() + 8);
                id[11] = disc.PlusRevision;
            } else if (disc.Kind == DiscKind::DvdMinusR || disc.Kind == DiscKind::DvdMinusRw) {
                std::copy_n(disc.MinusManufacturerId.begin(), std::min<size_t>(12, disc.MinusManufacturerId.size()),
                            id.begin());
            } else {
                return InvalidField();
            }
            return Quick(Data(request, id, 12));
        }
        if (request.Cdb[3] == 0x00) return Quick(Data(request, v.MediaList, Field16(request, 7)));
        return InvalidField();
    case df_media::LaserPower: {
        std::vector<uint8_t> d(kVendorAnswerLength, 0);
        Put16(d, 6, v.LaserPower[0]);
        Put16(d, 8, v.LaserPower[1]);
        Put16(d, 18, v.LaserPower[2]);
        Put16(d, 20, v.LaserPower[3]);
        return Fixed(request, d);
    }
    case df_media::BookType: {
        // Firmware with the book-type function refuses the probe value FF as a parameter.
        if (!v.BookType || request.Cdb[3] == 0xFF) return InvalidField();
        if (request.Cdb[3] == 0x00) return Fixed(request, {drive.Model().VendorCommands.BookTypeSetting});
        const uint8_t type = request.Cdb[4];
        if (type > 2) return InvalidField();
        if (request.Cdb[3] == 0x01) {
            drive.Model().VendorCommands.BookTypeSetting = type;
            return Quick(SimAnswer::Good());
        }
        if (request.Cdb[3] == 0x02) {
            if (!HasDisc(drive)) return NoMedium(drive);
            DiscModel& d = drive.Disc();
            const uint8_t native = d.Kind == DiscKind::DvdPlusRw ? 9 : d.Kind == DiscKind::DvdPlusR ? 10
                                 : d.Kind == DiscKind::DvdPlusRDl ? 14 : 0xFF;
            if (native == 0xFF) return IncompatibleMedium();
            d.BookType = type == 1 ? 0 : type == 2 ? 9 : native;
            SimAnswer a = SimAnswer::Good();
            a.Seconds = 0.5;
            return a;
        }
        return InvalidField();
    }
    default: return InvalidField();
    }
}

// The pickup's place: the ATIP time in BCD on a CD, the 24-bit ADIP address on a DVD.
SimAnswer ScanPosition(SimDrive& drive, const ScsiRequest& request) {
    const DiscModel& disc = drive.Disc();
    const int64_t at = PollPosition(drive, drive.Scan().Groove);
    if (const SimAnswer failed = PollSense(disc, static_cast<uint32_t>(at)); failed.SenseKey) return failed;
    if (disc.IsDvd()) {
        std::vector<uint8_t> d(kVendorAnswerLength, 0);
        Put24(d, 0, static_cast<uint32_t>(at));
        return Fixed(request, d);
    }
    const Msf m = Msf::FromLba(static_cast<int>(at));
    return Fixed(request, {ToBcd(m.Minutes), ToBcd(m.Seconds), ToBcd(m.Frames)});
}

// The decoder's counters: C1/C2 or PI/PIF where the quality scan last polled, and the
// pre-groove errors where the pickup is now (reading on, or where the last write left it).
SimAnswer ScanCounters(SimDrive& drive, const ScsiRequest& request) {
    const SimScanState& scan = drive.Scan();
    const DiscModel& disc = drive.Disc();
    const uint32_t at = drive.Scan().Position(CurrentClock().Ticks());
    std::vector<uint8_t> d(kVendorAnswerLength, 0);
    Put16(d, 0, scan.First);
    Put16(d, 2, scan.Second);
    d[5] = disc.PreGroove.ErrorsAt(at);
    Put16(d, 6, disc.IsDvd() ? disc.PreGroove.Units : 75);
    d[12] = disc.PreGroove.ContErrorsAt(at);
    return Fixed(request, d);
}

SimAnswer VendorDf(SimDrive& drive, const ScsiRequest& request) {
    const VendorSupport& v = drive.Model().VendorCommands;
    if (!v.Df) return Reject(drive);
    const uint8_t sub = request.Cdb[1];
    // Flash id and memory need no disc; everything else reads it.
    if (sub == df::FlashId) return Fixed(request, {v.FlashId[0], v.FlashId[1]});
    if (sub == df::ReadMemory) {
        const uint32_t address = Field24(request, 6);
        std::vector<uint8_t> d(kVendorAnswerLength, 0);
        for (uint32_t i = 0; i < kVendorAnswerLength; ++i)
            if (address + i < v.Memory.size()) d[i] = v.Memory[address + i];
        return Fixed(request, d);
    }
    if (sub == df::Media && request.Cdb[2] == df_media::BookType && request.Cdb[3] != 0x02) return Df00(drive, request);
    if (sub == df::Media && request.Cdb[2] == df_media::Ids && request.Cdb[3] == 0x00) return Df00(drive, request);
    if (sub == df::Media && request.Cdb[2] == df_media::LaserPower) return Df00(drive, request);
    if (!HasDisc(drive)) return NoMedium(drive);
    switch (sub) {
    case df::Media: return Df00(drive, request);
    case df::ScanRun:
        if (request.Cdb[2] > 1) return InvalidField();
        drive.Scan().Running = request.Cdb[2] == 0;
        return Quick(SimAnswer::Good());
    case df::Sub07:
        drive.Scan().Groove = request.Cdb[2] == 0x01;
        return Quick(SimAnswer::Good());
    case df::Sub90:
    case df::Sub97:
    case df::Sub98: return Quick(SimAnswer::Good());
    case df::Seek: {
        const DiscModel& disc = drive.Disc();
        const uint32_t lba = disc.IsCd() ? static_cast<uint32_t>(std::max(
                                               0, MSFToLBA(FromBcd(request.Cdb[3]), FromBcd(request.Cdb[4]),
                                                           FromBcd(request.Cdb[5]))))
                                         : Field24(request, 3);
        if (lba >= std::max(disc.Capacity, disc.RecordedEnd)) return OutOfRange();
        drive.Scan().Place(lba);
        SimAnswer a = SimAnswer::Good();
        a.Seconds = 0.08;
        return a;
    }
    case df::ScanReport:
        if (request.Cdb[2] == df_report::Position) return ScanPosition(drive, request);
        if (request.Cdb[2] == df_report::Counters) return ScanCounters(drive, request);
        return Fixed(request, {});
    default: return InvalidField();
    }
}

// F3 0E: the running scan's position and counts in one answer.
SimAnswer VendorF3(SimDrive& drive, const ScsiRequest& request) {
    const VendorSupport& v = drive.Model().VendorCommands;
    if (!v.F30E || request.Cdb[1] != f3::ScanReport) return Reject(drive);
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    // This report belongs to the disc-quality scan: it follows the data.
    const int64_t at = PollPosition(drive, false);
    if (const SimAnswer failed = PollSense(disc, static_cast<uint32_t>(at)); failed.SenseKey) return failed;
    std::vector<uint8_t> d(8, 0);
    if (disc.IsCd()) {
        const Msf m = Msf::FromLba(static_cast<int>(at));
        d[1] = static_cast<uint8_t>(m.Minutes);
        d[2] = static_cast<uint8_t>(m.Seconds);
        d[3] = static_cast<uint8_t>(m.Frames);
    } else {
        Put32(d, 0, static_cast<uint32_t>(at));
    }
    Put16(d, 4, drive.Scan().First);
    Put16(d, 6, drive.Scan().Second);
    return Quick(Data(request, d, 8));
}

// READ BUFFER in the chipset's mode 1 (with buffer id 1): the drive's buffer contents.
SimAnswer ReadBuffer(SimDrive& drive, const ScsiRequest& request) {
    const VendorSupport& v = drive.Model().VendorCommands;
    if (!v.Df) return Reject(drive);
    if (request.Cdb[1] != 0x01 || request.Cdb[2] != 0x01) return InvalidField();
    const uint32_t offset = Field24(request, 3);
    const uint32_t length = Field24(request, 6);
    std::vector<uint8_t> d(length, 0);
    for (uint32_t i = 0; i < length && offset + i < v.Buffer.size(); ++i) d[i] = v.Buffer[offset + i];
    SimAnswer a = Data(request, d, length);
    a.Seconds = 0.002 + length / 40e6;
    return a;
}

}  // namespace

void InstallVendorHandlers(SimDrive& drive) {
    drive.Handle(opcode::VendorDF, VendorDf);
    drive.Handle(opcode::VendorF3, VendorF3);
    drive.Handle(opcode::ReadBuffer, ReadBuffer);
}

}  // namespace velkor

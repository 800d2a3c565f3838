// Reading and the recording state of the simulated disc: seeks, reads, capacity, disc and
// track information, format capacities.
#include <algorithm>

#include "drive/CdbTemplates.h"
#include "drive/OpCodes.h"
#include "platform/Clock.h"
#include "sim/SimHandlers.h"
#include "sim/SimReplies.h"

namespace velkor {

using namespace sim_reply;

namespace {

// Used both as the READ(10) sector size and as the block length that capacity answers report.
constexpr uint32_t kBlockSize = 2048;
// 75 sectors a second is 1x CD, so this is 3000 sectors a second.
constexpr double kCdReadSectorsPerSecond = 75.0 * 40;         // 40x
// 1385 kB/s times 16, halved into 2048-byte sectors, gives 11080 sectors a second.
constexpr double kDvdReadSectorsPerSecond = 1385.0 * 16 / 2;  // 16x in 2 KB sectors
// The last block a read may reach: the recorded area of a written disc, all of a ROM.
uint32_t ReadableEnd(const DiscModel& disc) {
    // A nonzero RecordedEnd wins. Without it, a blank disc has nothing readable (0), and any other
    // status reads up to Capacity.
    return disc.RecordedEnd ? disc.RecordedEnd : (disc.Status == DiscStatus::Blank ? 0 : disc.Capacity);
}

double SeekSeconds(const SimDrive& drive, uint32_t from, uint32_t to) {
    return drive.Model().Seek.Seconds(drive.Disc(), from, to);
}

// Seeks are checked against the larger of Capacity and the readable end, so a blank disc can still
// be positioned anywhere within its capacity.
SimAnswer Seek10(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    const uint32_t lba = Field32(request, 2);
    if (lba >= std::max(disc.Capacity, ReadableEnd(disc))) return OutOfRange();
    SimAnswer a = SimAnswer::Good();
    // The seek time is taken from where the pickup is now, which may be moving during a scan. This
    // has to happen before Place resets the anchor.
    a.Seconds = SeekSeconds(drive, drive.Scan().Position(CurrentClock().Ticks()), lba);
    drive.Scan().Place(lba);
    return a;
}

// Every sector reads as its LBA, big-endian, followed by zeros.
SimAnswer ReadSectors(SimDrive& drive, const ScsiRequest& request, uint32_t lba, uint32_t blocks,
                      uint32_t sectorSize, double sectorsPerSecond) {
    const DiscModel& disc = drive.Disc();
    // The sum is done in 64 bits so that a large lba plus blocks cannot wrap past the limit.
    if (!disc.ReadsPastEnd && static_cast<uint64_t>(lba) + blocks > ReadableEnd(disc)) return OutOfRange();
    // Any overlap with a half-open unreadable zone fails the whole read with 03/11/00.
    for (const ErrorZone& zone : disc.Errors.Unreadable)
        if (lba < zone.End && lba + blocks > zone.Start) return SimAnswer::Check(0x03, 0x11, 0x00);
    std::vector<uint8_t> data(static_cast<size_t>(blocks) * sectorSize, 0);
    // A sector size below 4 leaves every byte zero. For example, lba 100 with two 2048-byte blocks
    // puts 0x64 in bytes 0-3 and 0x65 in bytes 2048-2051.
    for (uint32_t i = 0; i < blocks && sectorSize >= 4; ++i) Put32(data, static_cast<size_t>(i) * sectorSize, lba + i);
    SimAnswer a = SimAnswer::Good(SimDrive::Reply(request, data.data(), data.size()));
    // The time is a tenth of a full seek plus the transfer, so 16 CD blocks add 16/3000 s, about
    // 5.3 ms.
    a.Seconds = SeekSeconds(drive, drive.Scan().Position(CurrentClock().Ticks()), lba) * 0.1 +
                blocks / sectorsPerSecond;
    // Leaving the pickup after the last block read makes the next sequential read's seek short.
    drive.Scan().Place(lba + blocks);
    return a;
}

// The LBA is in bytes 2-5 and the block count in bytes 7-8.
SimAnswer Read10(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    const bool dvd = drive.Disc().IsDvd();
    return ReadSectors(drive, request, Field32(request, 2), Field16(request, 7), kBlockSize,
                       dvd ? kDvdReadSectorsPerSecond : kCdReadSectorsPerSecond);
}

SimAnswer ReadCd(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    if (!drive.Disc().IsCd()) return IncompatibleMedium();
    // The sector size comes from the expected sector type (byte 1 bits 4-2), the byte 9 field
    // flags and the byte 9 bits 2-1. A negative result is refused as an invalid field.
    const int32_t size = ReadCDSectorSize((request.Cdb[1] >> 2) & 7, request.Cdb[9] & 0xF8, (request.Cdb[9] >> 1) & 3);
    if (size < 0) return InvalidField();
    return ReadSectors(drive, request, Field32(request, 2), Field24(request, 6), static_cast<uint32_t>(size),
                       kCdReadSectorsPerSecond);
}

SimAnswer ReadCapacity(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    const uint32_t end = ReadableEnd(drive.Disc());
    std::vector<uint8_t> d(8, 0);
    // Reports the last readable LBA, so an end of 1000 reports 999. An empty readable area also
    // reports 0.
    Put32(d, 0, end ? end - 1 : 0);
    Put32(d, 4, kBlockSize);
    return Data(request, d, 8);
}

// The results are 3 for a closed session, 0 for an empty one and 1 for an incomplete one. A closed
// session wins even with no tracks.
uint8_t LastSessionState(const DiscModel& disc) {
    if (disc.LastSessionClosed) return 3;
    if (disc.Tracks.empty() || disc.Tracks.back().Blank) return 0;  // the last session is still empty
    return 1;
}

// Minutes, seconds and frames are written as plain binary, not BCD, after a zero byte.
void PutMsf(std::vector<uint8_t>& d, size_t pos, Msf m) {
    d.at(pos) = 0;
    d.at(pos + 1) = static_cast<uint8_t>(m.Minutes);
    d.at(pos + 2) = static_cast<uint8_t>(m.Seconds);
    d.at(pos + 3) = static_cast<uint8_t>(m.Frames);
}

SimAnswer ReadDiscInfo(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    std::vector<uint8_t> d(34, 0);
    // The data length counts the 32 bytes that follow the length field itself.
    Put16(d, 0, 32);
    const bool erasable = disc.Kind == DiscKind::CdRw || disc.Kind == DiscKind::DvdMinusRw ||
                          disc.Kind == DiscKind::DvdPlusRw || disc.Kind == DiscKind::DvdRam;
    // Byte 2 holds the erasable flag in bit 4, the last-session state in bits 3-2 and the disc
    // status in bits 1-0.
    d[2] = static_cast<uint8_t>((erasable ? 0x10 : 0) | LastSessionState(disc) << 2 | static_cast<uint8_t>(disc.Status));
    d[3] = 1;
    // The session count is the last track's session, or 1 when there are no tracks.
    const uint16_t sessions = disc.Tracks.empty() ? 1 : disc.Tracks.back().Session;
    uint16_t firstInLast = 0, lastInLast = 1;
    for (const TrackModel& t : disc.Tracks) {
        // The first track is the lowest number within the last session, while the last track is
        // the highest over all tracks. Tracks 1 and 2 in session 1 plus track 3 in session 2 give
        // 2 sessions, first 3, last 3.
        if (t.Session == sessions && (firstInLast == 0 || t.Number < firstInLast)) firstInLast = t.Number;
        lastInLast = std::max(lastInLast, t.Number);
    }
    if (firstInLast == 0) firstInLast = 1;
    d[4] = static_cast<uint8_t>(sessions);
    d[5] = static_cast<uint8_t>(firstInLast);
    d[6] = static_cast<uint8_t>(lastInLast);
    d[7] = 0x20;  // unrestricted use
    // These are the high bytes of the three counts whose low bytes are in bytes 4-6.
    d[9] = static_cast<uint8_t>(sessions >> 8);
    d[10] = static_cast<uint8_t>(firstInLast >> 8);
    d[11] = static_cast<uint8_t>(lastInLast >> 8);
    PutMsf(d, 16, disc.LastSessionLeadIn);
    PutMsf(d, 20, disc.LastPossibleLeadOut);
    return Data(request, d, Field16(request, 7));
}

SimAnswer ReadTrackInfo(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    // With no tracks, every address type is refused.
    if (disc.Tracks.empty()) return InvalidField();
    const uint8_t type = request.Cdb[1] & 3;
    const uint32_t number = Field32(request, 2);
    const TrackModel* track = nullptr;
    for (const TrackModel& t : disc.Tracks) {
        // Type 0 matches an LBA inside a track, where a zero-size track still matches its Start.
        // Type 1 matches a track number, with 0xFF meaning the last track. Any other type compares
        // sessions.
        const bool match = type == 0 ? (number >= t.Start && number < t.Start + std::max(t.Size, 1u))
                           : type == 1 ? (t.Number == number || (number == 0xFF && &t == &disc.Tracks.back()))
                                       : t.Session == number;
        if (match) {
            track = &t;
            // For a session, the loop keeps going, so the last matching track in disc order is the
            // one answered.
            if (type != 2) break;  // a session answers with its last track
        }
    }
    if (!track) return InvalidField();
    const TrackModel& t = *track;
    std::vector<uint8_t> d(36, 0);
    Put16(d, 0, 34);
    d[2] = static_cast<uint8_t>(t.Number);
    d[3] = static_cast<uint8_t>(t.Session);
    d[5] = static_cast<uint8_t>((t.Damaged ? 0x20 : 0) | (t.Data ? 0x04 : 0));
    // 0x30 sets both the packet and fixed-packet bits. The data mode in the low nibble is always
    // 1.
    d[6] = static_cast<uint8_t>((t.Blank ? 0x40 : 0) | (t.FixedPacket ? 0x30 : 0) | 0x01);
    d[7] = t.NwaValid ? 0x01 : 0x00;
    Put32(d, 8, t.Start);
    Put32(d, 12, t.NwaValid ? t.NextWritable : 0);
    Put32(d, 16, t.FreeBlocks);
    Put32(d, 20, t.FixedPacket ? 16 : 0);
    Put32(d, 24, t.Size);
    // The last recorded address is Start + Size - 1, so Start 0 with Size 1000 gives 999. A blank
    // or empty track reports 0.
    Put32(d, 28, t.Blank || t.Size == 0 ? 0 : t.Start + t.Size - 1);
    d[32] = static_cast<uint8_t>(t.Number >> 8);
    d[33] = static_cast<uint8_t>(t.Session >> 8);
    return Data(request, d, Field16(request, 7));
}

// The current capacity descriptor (blocks, the descriptor type; bits 7-2 of its byte 4 are
// reserved), then the formats the disc offers.
SimAnswer ReadFormatCapacities(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    std::vector<uint8_t> d(12, 0);
    // Appends an 8-byte descriptor: the block count, the format type in bits 7-2 of byte 4 (hence
    // the shifts) and a 24-bit parameter.
    const auto add = [&d](uint32_t blocks, uint8_t byte4, uint32_t parameter) {
        const size_t pos = d.size();
        d.resize(pos + 8, 0);
        Put32(d, pos, blocks);
        d[pos + 4] = byte4;
        Put24(d, pos + 5, parameter);
    };
    Put32(d, 4, disc.Capacity);
    // Only the descriptor type's low two bits are kept.
    d[8] = static_cast<uint8_t>(disc.FormatDescriptorType & 3);
    Put24(d, 9, kBlockSize);
    switch (disc.Kind) {
    case DiscKind::CdRw: add(disc.Capacity, 0x00 << 2, 0); break;
    case DiscKind::DvdRam: add(disc.Capacity, 0x00 << 2, 0); break;
    case DiscKind::DvdMinusRw:
        add(disc.Capacity, 0x10 << 2, 16);
        add(disc.Capacity, 0x15 << 2, 16);
        break;
    case DiscKind::DvdPlusRw: add(disc.Capacity, 0x26 << 2, 0); break;
    // Any other kind lists only the current capacity descriptor.
    default: break;
    }
    // The list length counts the bytes after the 4-byte header: 8, 16 or 24 for zero, one or two
    // added descriptors.
    d[3] = static_cast<uint8_t>(d.size() - 4);
    return Data(request, d, Field16(request, 7));
}

}  // namespace

void InstallStandardHandlers(SimDrive& drive) {
    drive.Handle(opcode::Seek10, Seek10);
    drive.Handle(opcode::Read10, Read10);
    drive.Handle(opcode::ReadCD, ReadCd);
    drive.Handle(opcode::ReadCapacity, ReadCapacity);
    drive.Handle(opcode::ReadDiscInfo, ReadDiscInfo);
    drive.Handle(opcode::ReadTrackInfo, ReadTrackInfo);
    drive.Handle(opcode::ReadFormatCapacities, ReadFormatCapacities);
}

}  // namespace velkor

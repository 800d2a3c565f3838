// Capacity, track, session and TOC queries of the loaded disc. Every failure gives the
// query's failure value (0, or -1 for a next writable address); a difference that would go
// below zero is a failure too, never a wrapped block count.
#include <cstdint>

#include "drive/AddressUtils.h"
#include "drive/AtapiDevice.h"
#include "drive/CapacityParser.h"
#include "drive/CdbTemplates.h"
#include "drive/IdentifyParser.h"
#include "drive/TocParser.h"

namespace velkor {

namespace {
// Address type for READ TRACK INFORMATION that makes the number argument a track number; TrackInfo
// passes it for every track query here.
constexpr uint32_t kTrackNumberAddress = 1;
constexpr uint32_t kFormatCapacitiesAllocation = 96;
constexpr uint32_t kFullTocAllocation = 0x7FFF;
constexpr uint32_t kPerformanceAllocation = 1024;

// True only for DVD-R, DVD+R and DVD+R DL; these take the open-session paths in GetCapacity and
// GetFreeBlocks.
bool IsWriteOnceDvd(uint8_t code) {
    return code == disc_type::DvdMinusR || code == disc_type::DvdPlusR || code == disc_type::DvdPlusRDl;
}

// A sum or difference of block counts; a negative total is a failure (0).
uint32_t NonNegative(int64_t value) {
    // Worked: -5 gives 0, 4294967296 gives 0, 1000 gives 1000; the upper check keeps a large sum
    // from being cut to its low 32 bits.
    return value < 0 || value > int64_t{UINT32_MAX} ? 0 : static_cast<uint32_t>(value);
}

// A failed command gives an empty view, never bytes left in the buffer from an earlier command.
AnswerView DiscInfo(AtapiDevice& d, uint32_t alloc) {
    if (!d.ReadDiscInfo(alloc, 0)) return AnswerView();
    return d.LastAnswer(alloc).Announced16();
}

// Each call sends a fresh command, so a caller needing several fields of one track keeps the view
// instead of asking twice, as GetBlankTrack does.
AnswerView TrackInfo(AtapiDevice& d, uint32_t track, uint32_t alloc) {
    if (!d.ReadTrackInfo(kTrackNumberAddress, track, alloc, 0)) return AnswerView();
    return d.LastAnswer(alloc).Announced16();
}

AnswerView FormatCapacities(AtapiDevice& d) {
    if (!d.ReadFormatCapacities(kFormatCapacitiesAllocation, 0)) return AnswerView();
    return format_capacities::Announced(d.LastAnswer(kFormatCapacitiesAllocation));
}

AnswerView FullToc(AtapiDevice& d) {
    if (!d.ReadTOC(1, 2, 0, kFullTocAllocation, 0)) return AnswerView();
    return d.LastAnswer(kFullTocAllocation).Announced16();
}

AnswerView WriteSpeeds(AtapiDevice& d) {
    // Type 3 asks for write speed descriptors, at most 50; GetMaxReadSpeed and GetMaxWriteSpeed
    // both take their figures from this one answer.
    if (!d.GetPerformance(0, 0, 50, 3, 0, kPerformanceAllocation)) return AnswerView();
    return d.LastAnswer(kPerformanceAllocation).Announced32();
}

// nullopt when READ CAPACITY fails, so each caller chooses its own failure value.
std::optional<uint32_t> ReadCapacityLba(AtapiDevice& d) {
    if (!d.ReadCapacity()) return std::nullopt;
    return ReadCapacityLastLba(d.LastAnswer(8));
}
}  // namespace

uint32_t AtapiDevice::GetLastTrackNumber() {
    return disc_info::LastSessionLastTrack(DiscInfo(*this, 24)).value_or(0);
}

// The last track of the last session is exactly what GetLastTrackNumber reads.
uint32_t AtapiDevice::GetLastSessionLastTrack() { return GetLastTrackNumber(); }

uint32_t AtapiDevice::GetLastSessionFirstTrack() {
    return disc_info::LastSessionFirstTrack(DiscInfo(*this, 24)).value_or(0);
}

uint32_t AtapiDevice::GetSessionCount() { return disc_info::SessionCount(DiscInfo(*this, 32)).value_or(0); }

// An unknown state counts as open (false), which in GetCapacity and GetFreeBlocks selects the
// open-session paths.
bool AtapiDevice::IsLastSessionClosed() {
    return disc_info::LastSessionComplete(DiscInfo(*this, 32)).value_or(false);
}

uint32_t AtapiDevice::GetTrackStart(uint32_t n) { return track_info::Start(TrackInfo(*this, n, 36)).value_or(0); }

uint32_t AtapiDevice::GetTrackSize(uint32_t n) { return track_info::Size(TrackInfo(*this, n, 36)).value_or(0); }

uint32_t AtapiDevice::GetLastTrackSize() {
    const uint32_t last = GetLastTrackNumber();
    return track_info::Size(TrackInfo(*this, last, 34)).value_or(0);
}

int32_t AtapiDevice::GetNextWritableAddress(uint32_t n) {
    // A complete disc has no writable address, so -1 comes without asking for track information.
    if (IsDiscComplete()) return -1;
    return track_info::NextWritable(TrackInfo(*this, n, 34)).value_or(-1);
}

int32_t AtapiDevice::GetLastTrackNWA() { return GetNextWritableAddress(GetLastTrackNumber()); }

uint32_t AtapiDevice::GetBlankTrack() {
    const uint32_t last = disc_info::LastSessionLastTrack(DiscInfo(*this, 32)).value_or(0);
    // One track answer serves both checks, so blank and NWA-valid come from the same command.
    const AnswerView track = TrackInfo(*this, last, 36);
    const bool blank = track_info::Blank(track).value_or(false);
    const bool nwaValid = track_info::NextWritableValid(track).value_or(false);
    // Example: last track 3, blank with a valid next writable address, gives 3; a written or
    // unreadable track gives 0.
    return blank && nwaValid ? last : 0;
}

uint32_t AtapiDevice::GetCurrentCapacity() {
    return format_capacities::CurrentBlocks(FormatCapacities(*this)).value_or(0);
}

uint32_t AtapiDevice::GetFormattedCapacity() {
    return format_capacities::FormattedBlocks(FormatCapacities(*this)).value_or(0);
}

uint32_t AtapiDevice::GetLayer0Size(bool dual) {
    // A single-layer disc gives 0 without sending a command.
    if (!dual) return 0;
    if (!ReadDVDStructure(0, 0, 0, 256, 0, 0)) return 0;
    return dvd_structure::Layer0Size(LastAnswer(256).Announced16()).value_or(0);
}

uint32_t AtapiDevice::GetCDLength() {
    // The last possible lead-out start as mmssff. 0 when neither the ATIP nor the disc
    // information answered (which must not become a start 150 blocks before LBA 0), and when
    // the answer is no CD time: a complete disc reports FF:FF:FF there.
    const uint32_t t = GetATIPTime(0);
    // t is decimal mmssff: 795974 gives m 79, s 59, f 74 and passes; 796000 gives s 60 and fails
    // the range check.
    const uint32_t m = t / 10000, s = t / 100 % 100, f = t % 100;
    if (t == 0 || m > 99 || s >= 60 || f >= 75) return 0;
    return NonNegative(MSFToLBA(int(m), int(s), int(f)));
}

uint32_t AtapiDevice::GetCapacity() {
    const uint8_t drive = GetDriveType();
    const uint8_t code = GetDiscType();
    // Drive types up to DvdRom in drive_type order give 0.
    if (drive <= drive_type::DvdRom) return 0;
    // Disc codes up to LastCd are CDs, measured by their ATIP lead-out.
    if (code <= disc_type::LastCd) return GetCDLength();
    // An open write-once DVD: the last track's next writable address plus its size, e.g. 1000 +
    // 2294104 = 2295104; a negative sum gives 0.
    if (IsWriteOnceDvd(code) && !IsLastSessionClosed())
        return NonNegative(int64_t{GetLastTrackNWA()} + GetLastTrackSize());
    return GetFormattedCapacity();
}

uint32_t AtapiDevice::GetDiscSize() {
    const uint8_t code = GetDiscType();
    if (code == disc_type::DvdPlusRw) return GetFormattedCapacity();
    if ((code == disc_type::DvdPlusR || code == disc_type::DvdPlusRDl) && !IsLastSessionClosed()) {
        const uint32_t last = GetLastTrackNumber();
        const AnswerView track = TrackInfo(*this, last, 34);
        const auto blank = track_info::Blank(track);
        const auto start = track_info::Start(track);
        const auto size = track_info::Size(track);
        // Only a last track known to be non-blank, with known start and size, ends the disc at
        // start + size; any missing field falls through to READ CAPACITY.
        if (blank && !*blank && start && size) return NonNegative(int64_t{*start} + *size);
    }
    return ReadCapacityLba(*this).value_or(0);
}

uint32_t AtapiDevice::GetCDFreeBlocks() {
    if (!WaitReady(60)) return 0;
    if (IsDiscComplete()) return 0;
    // A formatted CD is sized by READ CAPACITY instead of by track information.
    if (IsFormatted()) return ReadCapacityLba(*this).value_or(0);
    const uint32_t last = GetLastTrackNumber();
    const AnswerView track = TrackInfo(*this, last, 34);
    // Only a blank last track has free blocks; an unknown state counts as not blank.
    if (!track_info::Blank(track).value_or(false)) return 0;
    return track_info::FreeBlocks(track).value_or(0);
}

uint32_t AtapiDevice::GetFreeBlocks() {
    const uint8_t code = GetDiscType();
    if (code == disc_type::NoMedium) return 0;
    if (code <= disc_type::LastCd) return GetCDFreeBlocks();
    // Read once here and reused by every DVD branch below.
    const uint32_t fc = GetFormattedCapacity();
    if (code == disc_type::DvdRam) return fc;
    if (IsWriteOnceDvd(code) || code == disc_type::DvdMinusRw) {
        if (!IsLastSessionClosed()) return GetLastTrackSize();
        // Closed session on an incomplete disc: formatted capacity less the last track, e.g.
        // 2295104 - 100000 = 2195104.
        if (!IsDiscComplete()) return NonNegative(int64_t{fc} - GetLastTrackSize());
        // A complete write-once disc has no free space; only DVD-RW goes on.
        if (code != disc_type::DvdMinusRw) return 0;
        // A complete DVD-RW whose current and formatted capacities match and which holds a single
        // track reports the whole formatted capacity.
        if (GetCurrentCapacity() == fc && GetLastTrackNumber() == 1) return fc;
        return NonNegative(int64_t{fc} - GetLastTrackSize());
    }
    if (code == disc_type::DvdPlusRw) {
        // A formatted DVD+RW that reports no formatted capacity is measured from the 16-byte DVD
        // structure answer instead.
        if (IsFormatted() && fc == 0 && ReadDVDStructure(0, 0, 0, 16, 0, 0)) {
            return dvd_structure::DataAreaSpan(LastAnswer(16).Announced16()).value_or(0);
        }
        return fc;
    }
    return 0;
}

double AtapiDevice::GetMaxReadSpeed() {
    return performance::FirstReadSpeed(WriteSpeeds(*this)).value_or(0);
}

double AtapiDevice::GetMaxWriteSpeed() {
    // A drive that cannot write CD-R gives 0.0 without sending GET PERFORMANCE.
    if (!CanWriteCDR()) return 0.0;
    return performance::FirstWriteSpeed(WriteSpeeds(*this)).value_or(0);
}

uint32_t AtapiDevice::GetSessionStart(uint32_t n) {
    return NonNegative(full_toc::SessionStart(FullToc(*this), n).value_or(0));
}

uint32_t AtapiDevice::GetSessionLastTrackLength(uint32_t n) {
    return full_toc::SessionLastTrackLength(FullToc(*this), n).value_or(0);
}

uint32_t AtapiDevice::GetTrackCount() {
    // The track total shown with the disc information: computed from the length of the
    // ATIP answer as an 11-byte descriptor list; the blank track number less one when the
    // request fails. An answer that is no ATIP counts nothing, as the bare header does.
    if (ReadTOC(1, 4, 0, 256, 0)) {
        return TrackCountFromTocLength(atip::Checked(LastAnswer(256))).value_or(0);
    }
    const uint32_t blank = GetBlankTrack();
    // Example: blank track 4 gives 3; no blank track (0) gives 0 rather than wrapping to
    // UINT32_MAX.
    return blank > 0 ? blank - 1 : 0;
}

}  // namespace velkor

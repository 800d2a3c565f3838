// Small helpers the simulated drive's handlers share: fields of the request, the usual
// refusals and building an answer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim/SimDrive.h"

namespace velkor::sim_reply {

// Reads two CDB bytes big-endian from pos, for example 0x12 then 0x34 give 0x1234; Field24 and
// Field32 follow the same byte order.
inline uint32_t Field16(const ScsiRequest& r, size_t pos) { return uint32_t{r.Cdb[pos]} << 8 | r.Cdb[pos + 1]; }
inline uint32_t Field24(const ScsiRequest& r, size_t pos) {
    return uint32_t{r.Cdb[pos]} << 16 | uint32_t{r.Cdb[pos + 1]} << 8 | r.Cdb[pos + 2];
}
// Shifts the three high bytes from Field24 up by eight bits and appends the byte at pos + 3.
inline uint32_t Field32(const ScsiRequest& r, size_t pos) { return Field24(r, pos) << 8 | r.Cdb[pos + 3]; }

// Writes big-endian through at(), so a position past the end throws std::out_of_range instead of
// growing the vector; callers size the vector first.
inline void Put16(std::vector<uint8_t>& d, size_t pos, uint32_t v) {
    d.at(pos) = static_cast<uint8_t>(v >> 8);
    d.at(pos + 1) = static_cast<uint8_t>(v);
}
inline void Put24(std::vector<uint8_t>& d, size_t pos, uint32_t v) {
    d.at(pos) = static_cast<uint8_t>(v >> 16);
    Put16(d, pos + 1, v);
}
inline void Put32(std::vector<uint8_t>& d, size_t pos, uint32_t v) {
    d.at(pos) = static_cast<uint8_t>(v >> 24);
    Put24(d, pos + 1, v);
}

// These refusals all use sense key 05, illegal request, and differ only in ASC/ASCQ.
inline SimAnswer InvalidField() { return SimAnswer::Check(0x05, 0x24, 0x00); }
inline SimAnswer InvalidOpcode() { return SimAnswer::Check(0x05, 0x20, 0x00); }
inline SimAnswer OutOfRange() { return SimAnswer::Check(0x05, 0x21, 0x00); }
inline SimAnswer IncompatibleMedium() { return SimAnswer::Check(0x05, 0x30, 0x02); }
// Medium not present: ASCQ 2 with the tray open.
inline SimAnswer NoMedium(const SimDrive& drive) { return SimAnswer::Check(0x02, 0x3A, drive.TrayOpen() ? 0x02 : 0x00); }

// A loaded medium whose model kind is None still counts as no disc.
inline bool HasDisc(const SimDrive& drive) { return drive.MediumPresent() && drive.Disc().Kind != DiscKind::None; }

// The drive can record on this disc.
inline bool Writable(const DiscModel& disc, const DriveCapabilities& c) {
    // CD kinds and DVD-RAM each have their own capability flag. Any recordable DVD kind is
    // writable if WritesDvdR is set or the disc's profile is listed in Profiles. ROM kinds and
    // None fall to false.
    switch (disc.Kind) {
    case DiscKind::CdR: return c.WritesCdR;
    case DiscKind::CdRw: return c.WritesCdRw;
    case DiscKind::DvdMinusR:
    case DiscKind::DvdMinusRw:
    case DiscKind::DvdPlusRw:
    case DiscKind::DvdPlusR:
    case DiscKind::DvdPlusRDl:
        return c.WritesDvdR || std::find(c.Profiles.begin(), c.Profiles.end(), disc.Profile) != c.Profiles.end();
    case DiscKind::DvdRam: return c.WritesDvdRam;
    default: return false;
    }
}

// This is the same set of four kinds that ReadDiscInfo marks erasable.
inline bool Rewritable(const DiscModel& disc) {
    return disc.Kind == DiscKind::CdRw || disc.Kind == DiscKind::DvdMinusRw || disc.Kind == DiscKind::DvdPlusRw ||
           disc.Kind == DiscKind::DvdRam;
}

// Good, with data cut to the allocation the command asked for (and the request's buffer).
inline SimAnswer Data(const ScsiRequest& request, const std::vector<uint8_t>& data, uint32_t allocation) {
    // Takes the smaller of the answer's size and the allocation, so a 34-byte answer with
    // allocation 8 returns 8 bytes, and allocation 0 returns none.
    const size_t n = data.size() < allocation ? data.size() : allocation;
    return SimAnswer::Good(SimDrive::Reply(request, data.data(), n));
}

}  // namespace velkor::sim_reply

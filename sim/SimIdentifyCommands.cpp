// What the simulated drive tells about itself and the disc: the capabilities page, the feature
// list with its profiles, the DVD structures and the TOC/PMA/ATIP formats.
#include <algorithm>

#include "drive/OpCodes.h"
#include "sim/SimHandlers.h"
#include "sim/SimReplies.h"

namespace velkor {

using namespace sim_reply;

namespace {

constexpr uint8_t kCapabilitiesPage = 0x2A;
constexpr uint8_t kAllPages = 0x3F;
constexpr size_t kModeHeader = 8;
constexpr size_t kCapabilitiesFixedLength = 32;  // the page up to its write speed descriptors

using WriteSpeeds = std::vector<DriveCapabilities::WriteSpeed>;

bool WritesDvd(const DriveCapabilities& c) {
    const auto lists = [&](uint16_t p) { return std::find(c.Profiles.begin(), c.Profiles.end(), p) != c.Profiles.end(); };
    return c.WritesDvdR || lists(profile::DvdPlusR) || lists(profile::DvdPlusRw) || lists(profile::DvdMinusR);
}

// The write speeds of the medium: the model's, or a writer's usual ones (CD 48x to 16x, the
// fastest CAV; DVD 8x to 2.4x).
const WriteSpeeds& SpeedsFor(const DriveCapabilities& c, bool dvd) {
    static const WriteSpeeds kCd = {{48 * 176, 1}, {40 * 176, 1}, {32 * 176, 0}, {24 * 176, 0}, {16 * 176, 0}};
    static const WriteSpeeds kDvd = {{8 * 1385, 1}, {6 * 1385, 0}, {4 * 1385, 0}, {3324, 0}};
    static const WriteSpeeds kNone;
    if (dvd) return !c.DvdWriteSpeeds.empty() ? c.DvdWriteSpeeds : WritesDvd(c) ? kDvd : kNone;
    return !c.CdWriteSpeeds.empty() ? c.CdWriteSpeeds : c.WritesCdR ? kCd : kNone;
}

// The page as a drive reports it for the medium it holds: read and write speeds of that
// medium (those of a CD without a disc), then one descriptor per write speed.
std::vector<uint8_t> CapabilitiesPage(const SimDrive& drive) {
    const DriveCapabilities& c = drive.Model().Capabilities;
    const bool dvd = HasDisc(drive) && drive.Disc().IsDvd();
    const WriteSpeeds& speeds = SpeedsFor(c, dvd);
    std::vector<uint8_t> p(kCapabilitiesFixedLength + 4 * speeds.size(), 0);
    p[0] = kCapabilitiesPage;
    p[1] = static_cast<uint8_t>(p.size() - 2);
    // Reads CD-R and CD-RW; DVD-ROM, DVD-R and DVD-RAM when it reads DVDs.
    p[2] = 0x03 | (c.ReadsDvd ? 0x38 : 0x00);
    p[3] = (c.WritesCdR ? 0x01 : 0) | (c.WritesCdRw ? 0x02 : 0) | (c.WritesCdR ? 0x04 : 0) |
           (c.WritesDvdR ? 0x10 : 0) | (c.WritesDvdRam ? 0x20 : 0);
    p[4] = 0x71;  // audio play, mode 2 form 1 and 2, multisession
    p[5] = 0x7F;  // CD-DA commands, C2 pointers, ISRC, UPC, bar code
    p[6] = 0x29;  // tray, eject, lock
    p[7] = 0x03;  // separate volume and mute
    const uint32_t readKBs = dvd ? 16 * 1385 : (c.ReadsDvd ? 48 : 52) * 176;
    const uint32_t writeKBs = speeds.empty() ? 0 : speeds.front().KBs;
    Put16(p, 8, readKBs);
    Put16(p, 10, 256);  // volume levels
    Put16(p, 12, 2048);  // buffer, KB
    Put16(p, 14, readKBs);
    Put16(p, 18, writeKBs);
    Put16(p, 20, writeKBs);
    p[27] = speeds.empty() ? 0 : speeds.front().Rotation & 3;  // rotation control selected
    Put16(p, 28, writeKBs);                                     // current write speed selected
    Put16(p, 30, static_cast<uint32_t>(speeds.size()));
    for (size_t i = 0; i < speeds.size(); ++i) {
        p[kCapabilitiesFixedLength + 4 * i + 1] = speeds[i].Rotation & 3;
        Put16(p, kCapabilitiesFixedLength + 4 * i + 2, speeds[i].KBs);
    }
    return p;
}

SimAnswer ModeSense10(SimDrive& drive, const ScsiRequest& request) {
    const uint8_t page = request.Cdb[2] & 0x3F;
    if (page != kCapabilitiesPage && page != kAllPages) return InvalidField();
    std::vector<uint8_t> data(kModeHeader, 0);
    const std::vector<uint8_t> p = CapabilitiesPage(drive);
    data.insert(data.end(), p.begin(), p.end());
    Put16(data, 0, static_cast<uint32_t>(data.size() - 2));
    if (HasDisc(drive)) data[2] = drive.Disc().IsDvd() ? 0x00 : 0x01;  // medium type (obsolete)
    return Data(request, data, Field16(request, 7));
}

// The profile the drive reports for the loaded disc: the disc's own when the drive knows it,
// otherwise the read-only profile of its family, otherwise none.
uint16_t CurrentProfile(const SimDrive& drive) {
    if (!HasDisc(drive)) return 0;
    const auto& profiles = drive.Model().Capabilities.Profiles;
    const auto known = [&](uint16_t p) { return std::find(profiles.begin(), profiles.end(), p) != profiles.end(); };
    const DiscModel& disc = drive.Disc();
    if (known(disc.Profile)) return disc.Profile;
    const uint16_t family = disc.IsDvd() ? profile::DvdRom : profile::CdRom;
    return known(family) ? family : 0;
}

void AppendFeature(std::vector<uint8_t>& data, uint16_t code, uint8_t flags, const std::vector<uint8_t>& body) {
    data.push_back(static_cast<uint8_t>(code >> 8));
    data.push_back(static_cast<uint8_t>(code));
    data.push_back(flags);
    data.push_back(static_cast<uint8_t>(body.size()));
    data.insert(data.end(), body.begin(), body.end());
}

SimAnswer GetConfiguration(SimDrive& drive, const ScsiRequest& request) {
    const DriveModel& m = drive.Model();
    if (!m.Capabilities.AnswersConfiguration) return InvalidOpcode();
    const uint8_t rt = request.Cdb[1] & 3;
    if (rt == 3) return InvalidField();
    const uint32_t start = Field16(request, 2);
    const uint16_t current = CurrentProfile(drive);

    std::vector<uint8_t> data(8, 0);
    Put16(data, 6, current);
    const auto wanted = [&](uint16_t code, bool isCurrent) {
        if (rt == 2) return code == start;
        if (rt == 1 && !isCurrent) return false;
        return code >= start;
    };
    if (wanted(0x0000, true)) {
        std::vector<uint8_t> list;
        for (uint16_t p : m.Capabilities.Profiles) {
            list.push_back(static_cast<uint8_t>(p >> 8));
            list.push_back(static_cast<uint8_t>(p));
            list.push_back(p == current ? 1 : 0);
            list.push_back(0);
        }
        AppendFeature(data, 0x0000, 0x03, list);
    }
    if (wanted(0x0001, true)) AppendFeature(data, 0x0001, 0x0B, {0, 0, 0, 2, 1, 0, 0, 0});  // core: ATAPI
    if (wanted(0x0003, true)) AppendFeature(data, 0x0003, 0x03, {0x29, 0, 0, 0});          // removable medium
    if (!m.SerialNumber.empty() && wanted(0x0108, true)) {
        // Logical unit serial number: the text, padded to whole 4-byte units.
        std::vector<uint8_t> serial(m.SerialNumber.begin(), m.SerialNumber.end());
        serial.resize((serial.size() + 3) / 4 * 4, ' ');
        AppendFeature(data, 0x0108, 0x03, serial);
    }
    Put32(data, 0, static_cast<uint32_t>(data.size() - 4));
    return Data(request, data, Field16(request, 7));
}

// ---- READ DVD STRUCTURE -------------------------------------------------------------------------

constexpr size_t kPhysicalFormatLength = 2048 + 4;

uint8_t LayerType(DiscKind kind) {
    switch (kind) {
    case DiscKind::DvdRom: return 0x01;  // embossed
    case DiscKind::DvdMinusR:
    case DiscKind::DvdPlusR:
    case DiscKind::DvdPlusRDl: return 0x02;  // recordable
    default: return 0x04;                    // rewritable
    }
}

std::vector<uint8_t> PhysicalFormat(const DiscModel& disc) {
    std::vector<uint8_t> d(kPhysicalFormatLength, 0);
    Put16(d, 0, static_cast<uint32_t>(d.size() - 2));
    d[4] = static_cast<uint8_t>((disc.BookType << 4) | (disc.BookVersion & 0x0F));
    d[5] = 0x0F;  // 120 mm, maximum rate not specified
    const bool dual = disc.Layers > 1;
    const bool oppositePath = dual && disc.Kind != DiscKind::DvdRom;
    d[6] = static_cast<uint8_t>(((disc.Layers - 1) & 3) << 5 | (oppositePath ? 0x10 : 0) | LayerType(disc.Kind));
    d[7] = disc.Densities;
    const uint32_t start = disc.DataAreaStart;
    Put32(d, 8, start);
    if (oppositePath) {
        Put32(d, 12, ~start & 0x00FFFFFF);  // layer 1 runs back to the mirror of the start
        Put32(d, 16, start + disc.Layer0Size - 1);
    } else {
        Put32(d, 12, start + disc.Capacity - 1);
        Put32(d, 16, dual ? start + disc.Layer0Size - 1 : 0);
    }
    // The disc-specific area of a DVD+R/+RW: manufacturer id, media type id, revision.
    for (size_t i = 0; i < 8 && i < disc.PlusManufacturerId.size(); ++i)
        d[23 + i] = static_cast<uint8_t>(disc.PlusManufacturerId[i]);
    for (size_t i = 0; i < 3 && i < disc.PlusMediaTypeId.size(); ++i)
        d[31 + i] = static_cast<uint8_t>(disc.PlusMediaTypeId[i]);
    d[34] = disc.PlusRevision;
    return d;
}

// Copyright information: the protection system and the regions the disc may not be played in.
std::vector<uint8_t> CopyrightInfo(const DiscModel& disc) {
    std::vector<uint8_t> d(8, 0);
    Put16(d, 0, static_cast<uint32_t>(d.size() - 2));
    d[4] = disc.ProtectionSystem;
    d[5] = disc.RegionMask;
    return d;
}

// Pre-recorded information of a DVD-R/-RW: five 8-byte fields (id, six data bytes, one
// reserved); fields 2 and 3 hold the two halves of the manufacturer id.
std::vector<uint8_t> PrerecordedInfo(const DiscModel& disc) {
    std::vector<uint8_t> d(4 + 5 * 8, 0);
    Put16(d, 0, static_cast<uint32_t>(d.size() - 2));
    for (uint8_t field = 0; field < 5; ++field) d[4 + 8 * field] = field + 1;
    d[5] = 0x01;  // application code: general use
    for (size_t i = 0; i < 12 && i < disc.MinusManufacturerId.size(); ++i)
        d[(i < 6 ? 21 : 23) + i] = static_cast<uint8_t>(disc.MinusManufacturerId[i]);
    return d;
}

SimAnswer ReadDvdStructure(SimDrive& drive, const ScsiRequest& request) {
    if (!drive.Model().Capabilities.ReadsDvd) return InvalidOpcode();
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    if (!disc.IsDvd()) return IncompatibleMedium();
    const uint8_t layer = request.Cdb[6];
    const uint8_t format = request.Cdb[7];
    const uint32_t allocation = Field16(request, 8);
    if (layer >= disc.Layers && format == 0x00) return InvalidField();
    switch (format) {
    case 0x00: return Data(request, PhysicalFormat(disc), allocation);
    case 0x01: return Data(request, CopyrightInfo(disc), allocation);
    case 0x0E:
        if (disc.Kind != DiscKind::DvdMinusR && disc.Kind != DiscKind::DvdMinusRw) return InvalidField();
        return Data(request, PrerecordedInfo(disc), allocation);
    default: return InvalidField();
    }
}

// ---- READ TOC/PMA/ATIP --------------------------------------------------------------------------

std::vector<TrackModel> RecordedTracks(const DiscModel& disc) {
    std::vector<TrackModel> tracks;
    for (const TrackModel& t : disc.Tracks)
        if (!t.Blank) tracks.push_back(t);
    return tracks;
}

void PutAddress(std::vector<uint8_t>& d, size_t pos, int lba, bool msf) {
    if (msf) {
        const Msf m = Msf::FromLba(lba);
        d.at(pos) = 0;
        d.at(pos + 1) = static_cast<uint8_t>(m.Minutes);
        d.at(pos + 2) = static_cast<uint8_t>(m.Seconds);
        d.at(pos + 3) = static_cast<uint8_t>(m.Frames);
    } else {
        Put32(d, pos, static_cast<uint32_t>(lba));
    }
}

uint8_t Control(const TrackModel& t) { return t.Data ? 0x14 : 0x10; }  // ADR 1, data or audio

// Format 0: one descriptor per recorded track from the asked one, then the lead-out.
SimAnswer Toc(const DiscModel& disc, const ScsiRequest& request, bool msf) {
    const auto tracks = RecordedTracks(disc);
    if (tracks.empty()) return InvalidField();
    const uint8_t from = request.Cdb[6];
    std::vector<uint8_t> d(4, 0);
    d[2] = static_cast<uint8_t>(tracks.front().Number);
    d[3] = static_cast<uint8_t>(tracks.back().Number);
    const auto add = [&](uint8_t control, uint8_t number, int lba) {
        const size_t pos = d.size();
        d.resize(pos + 8, 0);
        d[pos + 1] = control;
        d[pos + 2] = number;
        PutAddress(d, pos + 4, lba, msf);
    };
    for (const TrackModel& t : tracks)
        if (t.Number >= from) add(Control(t), static_cast<uint8_t>(t.Number), static_cast<int>(t.Start));
    if (from > tracks.back().Number && from != 0xAA) return InvalidField();
    add(Control(tracks.back()), 0xAA, static_cast<int>(tracks.back().Start + tracks.back().Size));
    Put16(d, 0, static_cast<uint32_t>(d.size() - 2));
    return Data(request, d, Field16(request, 7));
}

// Format 1: the first and last complete session and the first track of the last one.
SimAnswer SessionInfo(const DiscModel& disc, const ScsiRequest& request, bool msf) {
    const auto tracks = RecordedTracks(disc);
    if (tracks.empty()) return InvalidField();
    const uint16_t last = tracks.back().Session;
    const auto first = std::find_if(tracks.begin(), tracks.end(), [&](const TrackModel& t) { return t.Session == last; });
    std::vector<uint8_t> d(12, 0);
    Put16(d, 0, 10);
    d[2] = 1;
    d[3] = static_cast<uint8_t>(last);
    d[5] = Control(*first);
    d[6] = static_cast<uint8_t>(first->Number);
    PutAddress(d, 8, static_cast<int>(first->Start), msf);
    return Data(request, d, Field16(request, 7));
}

// Format 2: per session the A0, A1 and A2 points, its tracks and, while the disc is open for
// another session, a B0 point with the start of the next possible program area.
SimAnswer FullToc(const DiscModel& disc, const ScsiRequest& request) {
    if (disc.IsDvd()) return InvalidField();
    const auto tracks = RecordedTracks(disc);
    if (tracks.empty()) return InvalidField();
    std::vector<uint8_t> d(4, 0);
    d[2] = 1;
    d[3] = static_cast<uint8_t>(tracks.back().Session);
    const auto add = [&](uint8_t session, uint8_t adrControl, uint8_t point, Msf time, Msf ptime) {
        const uint8_t entry[11] = {session, adrControl, 0, point,
                                   static_cast<uint8_t>(time.Minutes), static_cast<uint8_t>(time.Seconds),
                                   static_cast<uint8_t>(time.Frames), 0,
                                   static_cast<uint8_t>(ptime.Minutes), static_cast<uint8_t>(ptime.Seconds),
                                   static_cast<uint8_t>(ptime.Frames)};
        d.insert(d.end(), entry, entry + 11);
    };
    for (uint16_t s = tracks.front().Session; s <= tracks.back().Session; ++s) {
        std::vector<TrackModel> in;
        for (const TrackModel& t : tracks)
            if (t.Session == s) in.push_back(t);
        if (in.empty()) continue;
        const uint8_t session = static_cast<uint8_t>(s);
        const uint8_t control = Control(in.front());
        const int end = static_cast<int>(in.back().Start + in.back().Size);
        add(session, control, 0xA0, {}, {in.front().Number, 0x00, 0});
        add(session, control, 0xA1, {}, {in.back().Number, 0, 0});
        add(session, control, 0xA2, {}, Msf::FromLba(end));
        for (const TrackModel& t : in)
            add(session, control, static_cast<uint8_t>(t.Number), {}, Msf::FromLba(static_cast<int>(t.Start)));
        if (disc.Status == DiscStatus::Appendable) {
            const int leadOutAndLeadIn = s == 1 ? 11250 : 6750;
            add(session, static_cast<uint8_t>(0x50 | (control & 0x0F)), 0xB0, Msf::FromLba(end + leadOutAndLeadIn),
                disc.Atip.Present ? disc.Atip.LastLeadOutStart : Msf{79, 59, 74});
        }
    }
    Put16(d, 0, static_cast<uint32_t>(d.size() - 2));
    return Data(request, d, Field16(request, 7));
}

SimAnswer Atip(const SimDrive& drive, const DiscModel& disc, const ScsiRequest& request) {
    const DriveCapabilities& c = drive.Model().Capabilities;
    // A plain reader cannot read the pre-groove.
    if (!c.WritesCdR && !c.ReadsDvd) return InvalidField();
    if (disc.IsDvd()) return InvalidField();
    if (!disc.Atip.Present) {
        const std::vector<uint8_t> bare = {0, 2, 0, 0};
        return Data(request, bare, Field16(request, 7));
    }
    std::vector<uint8_t> d(28, 0);
    Put16(d, 0, 26);
    d[4] = 0x85;  // indicative target writing power, reference speed
    d[5] = 0x40;  // unrestricted use
    d[6] = static_cast<uint8_t>(0x80 | (disc.Atip.Rewritable ? 0x40 : 0) | (disc.Atip.SubType & 7) << 3);
    d[8] = static_cast<uint8_t>(disc.Atip.LeadInStart.Minutes);
    d[9] = static_cast<uint8_t>(disc.Atip.LeadInStart.Seconds);
    d[10] = static_cast<uint8_t>(disc.Atip.LeadInStart.Frames);
    d[12] = static_cast<uint8_t>(disc.Atip.LastLeadOutStart.Minutes);
    d[13] = static_cast<uint8_t>(disc.Atip.LastLeadOutStart.Seconds);
    d[14] = static_cast<uint8_t>(disc.Atip.LastLeadOutStart.Frames);
    return Data(request, d, Field16(request, 7));
}

SimAnswer ReadToc(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    const DiscModel& disc = drive.Disc();
    const bool msf = (request.Cdb[1] & 0x02) != 0;
    const uint8_t format = drive.Model().TocFormatInByte9 ? request.Cdb[9] >> 6 : request.Cdb[2] & 0x0F;
    switch (format) {
    case 0: return Toc(disc, request, msf);
    case 1: return SessionInfo(disc, request, msf);
    case 2: return FullToc(disc, request);
    case 4: return Atip(drive, disc, request);
    default: return InvalidField();
    }
}

}  // namespace

void InstallIdentifyHandlers(SimDrive& drive) {
    drive.Handle(opcode::ModeSense10, ModeSense10);
    drive.Handle(opcode::GetConfiguration, GetConfiguration);
    drive.Handle(opcode::ReadDVDStructure, ReadDvdStructure);
    drive.Handle(opcode::ReadTOC, ReadToc);
}

}  // namespace velkor

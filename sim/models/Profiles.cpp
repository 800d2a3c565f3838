/*
 * Builds the named drive and disc models the simulator offers, and parses the option text that
 * pairs them. Each drive maker starts from Drive(), sets capabilities, vendor commands and ATA
 * words, and places the IDENTIFY block last where it places one, so the block reflects those
 * settings. Disc makers stack small helpers: Cd() or Dvd() set kind, profile and error zones, then
 * Recorded/Open, Written, BlankDvd, PlusIds and MinusId fill in tracks and identifiers. kDrives
 * and DiscTable() map names to makers, and DriveProfile and DiscProfile run a maker on each
 * lookup. ParseSimulateSpec resolves each item through them.
 */
#include "sim/models/Profiles.h"

#include "sim/models/IdentifyMemory.h"

#include <functional>
#include <utility>

namespace velkor {

namespace {

// ---- Drives -----------------------------------------------------------------------------------

DriveModel Drive(std::string product, std::string revision) {
    // Starts from the DriveModel defaults, so each maker below overrides only what differs.
    DriveModel m;
    m.Vendor = "VELKOR";
    m.Product = std::move(product);
    m.Revision = std::move(revision);
    return m;
}

// The supported-media list: 16-byte records of kind, speed factor and either two ATIP times as
// BCD minutes, seconds, frames (CD kinds) or 11 characters of the media identifier (DVD kinds),
// ended by a record of kind 0.
namespace media {
// Kind codes go in the first byte of each record; 0 is kept for the end record.
constexpr uint8_t CdR = 1, CdRw = 2, LsCdR = 3, UsRw = 4, HsRw = 5, DvdPlusR = 10, DvdPlusRw = 11, DvdMinusR = 12;

// Packs a two-digit decimal into one byte with the tens in the high nibble: Bcd(59) gives 0x59 and
// Bcd(97) gives 0x97. Values above 99 do not fit.
uint8_t Bcd(int value) { return static_cast<uint8_t>((value / 10) << 4 | value % 10); }

// One record before packing. CD kinds fill First and Second; DVD kinds set Id and leave both times
// at zero.
struct Record {
    uint8_t Kind;
    uint8_t Speed;
    Msf First;
    Msf Second;
    const char* Id = nullptr;  // DVD kinds
};

std::vector<uint8_t> List(std::initializer_list<Record> records) {
    std::vector<uint8_t> list;
    for (const Record& r : records) {
        // The rest of the 16 bytes start at zero. An identifier shorter than 11 characters is
        // therefore NUL-padded, and a CD record leaves bytes 8-15 zero.
        uint8_t b[16] = {r.Kind, r.Speed};
        if (r.Id) {
            // Copies at most 11 characters and stops at the string's NUL, so a longer identifier
            // is cut.
            for (size_t i = 0; i < 11 && r.Id[i]; ++i) b[2 + i] = static_cast<uint8_t>(r.Id[i]);
        } else {
            // Each time takes three bytes (minutes, seconds, frames in BCD): the first time at
            // bytes 2-4, the second at 5-7. For example, {97, 26, 50} becomes 97 26 50 hex.
            const Msf times[2] = {r.First, r.Second};
            for (size_t t = 0; t < 2; ++t) {
                b[2 + 3 * t] = Bcd(times[t].Minutes);
                b[3 + 3 * t] = Bcd(times[t].Seconds);
                b[4 + 3 * t] = Bcd(times[t].Frames);
            }
        }
        list.insert(list.end(), b, b + 16);
    }
    // The closing record has kind 0, which ends the list. The list is 16 bytes per record plus
    // this one, so three records give 64 bytes.
    const uint8_t end[16] = {0x00, 0x00, 0xFF};
    list.insert(list.end(), end, end + 16);
    return list;
}
}  // namespace media

// Leaves the profile list empty and answers no GET CONFIGURATION. Its eight-character date fills
// INQUIRY bytes 36-43, and the rest stays NUL.
DriveModel CdRomDrive() {
    DriveModel m = Drive("SIM CD-ROM 52X", "1.10");
    m.VendorSpecific = std::string("01/03/19", 8);
    m.Capabilities.AnswersConfiguration = false;  // an older drive without GET CONFIGURATION
    m.Control.RegionPlayback = false;             // a CD drive has no DVD region
    return m;
}

DriveModel DvdRomDrive() {
    DriveModel m = Drive("SIM DVD-ROM 16X", "2.04");
    m.Capabilities.ReadsDvd = true;
    m.Capabilities.Profiles = {profile::DvdRom, profile::CdRom};
    // Answers F3 0E polling but not the DF set, and answers the vendor commands it lacks with its
    // own sense rather than the default.
    m.VendorCommands.F30E = true;
    m.VendorCommands.Reject = {0x05, 0x24, 0x00};
    m.BusType = bus_type::Sata;
    return m;
}

DriveModel CdRwDrive() {
    DriveModel m = Drive("SIM CD-RW 52X32", "3.00");
    m.Capabilities.WritesCdR = true;
    m.Capabilities.WritesCdRw = true;
    m.Capabilities.Profiles = {profile::CdRw, profile::CdR, profile::CdRom};
    m.VendorCommands.Df = true;
    m.VendorCommands.FlashId = {0xC2, 0x4F};
    // The explicit length of 20 keeps the characters after the embedded NULs. Built from the
    // literal alone, the string would end at the first NUL.
    m.VendorSpecific = std::string("02/06/11\0\0CR52306114", 20);
    m.BusType = bus_type::Scsi;
    m.Control.RegionPlayback = false;
    // An older ATAPI-4 drive: multiword DMA 2 and PIO 4, no Ultra DMA.
    m.Ata.ValidFields = 0x0002;
    m.Ata.MajorVersion = 0x0010;
    m.Ata.UltraDma = 0;
    // Holds CD records only; the CD-RW record's empty second time packs as 00 00 00.
    m.VendorCommands.MediaList = media::List({
        {media::CdR, 16, {97, 26, 50}, {79, 59, 74}},
        {media::CdRw, 4, {97, 15, 10}, {}},
        {media::CdR, 24, {97, 24, 1}, {79, 59, 71}},
    });
    // Comes last so the block carries the ATAPI-4 words set above. It lands at 0x12200 and grows
    // Memory to 0x12400 bytes, with zeros before it.
    PlaceIdentifyBlock(m, 1, 0x2200);
    return m;
}

DriveModel ComboDrive() {
    DriveModel m = Drive("SIM COMBO 52X16", "3.10");
    m.Capabilities.ReadsDvd = true;
    m.Capabilities.WritesCdR = true;
    m.Capabilities.WritesCdRw = true;
    m.Capabilities.Profiles = {profile::CdRw, profile::CdR, profile::DvdRom, profile::CdRom};
    m.VendorCommands.Df = true;
    m.VendorCommands.F30E = true;
    m.VendorSpecific = std::string("03/09/22\0\0CB16309227", 20);
    m.BusType = bus_type::Usb;
    m.VendorCommands.MediaList = media::List({
        {media::CdR, 16, {97, 26, 50}, {79, 59, 74}},
        {media::CdRw, 4, {97, 15, 10}, {}},
        {media::HsRw, 10, {97, 34, 24}, {79, 59, 71}},
        {media::UsRw, 24, {97, 23, 10}, {}},
        {media::LsCdR, 8, {97, 27, 0}, {74, 30, 0}},
    });
    // Lands at 1 * 0x10000 + 0x3000 = 0x13000, growing Memory to 0x13200 bytes.
    PlaceIdentifyBlock(m, 1, 0x3000);
    return m;
}

DriveModel DvdWriterDrive() {
    DriveModel m = Drive("SIM DVD-RW DL", "4.08");
    m.Capabilities.ReadsDvd = true;
    m.Capabilities.WritesCdR = true;
    m.Capabilities.WritesCdRw = true;
    m.Capabilities.WritesDvdR = true;
    m.Capabilities.WritesDvdRam = true;
    // GET CONFIGURATION reports the profiles in the order listed here.
    m.Capabilities.Profiles = {profile::DvdRam,     profile::DvdMinusRwOverwrite, profile::DvdMinusRwSequential,
                               profile::DvdMinusR,  profile::DvdPlusRw,           profile::DvdPlusR,
                               profile::DvdPlusRDl, profile::DvdRom,              profile::CdRw,
                               profile::CdR,        profile::CdRom};
    m.VendorCommands.Df = true;
    m.VendorCommands.F30E = true;
    m.VendorCommands.BookType = true;
    // Mixes CD records with DVD records, whose identifiers are copied as 11 characters, padding
    // included.
    m.VendorCommands.MediaList = media::List({
        {media::CdR, 48, {97, 26, 50}, {79, 59, 74}},
        {media::CdRw, 4, {97, 15, 10}, {}},
        {media::DvdPlusR, 8, {}, {}, "MCC     004"},
        {media::DvdPlusR, 16, {}, {}, "RICOHJPNR02"},
        {media::DvdPlusRw, 4, {}, {}, "RICOHJPNW11"},
        {media::DvdMinusR, 8, {}, {}, "MCC 03RG20 "},
    });
    m.VendorSpecific = std::string("05/02/14\0\0DW40502141", 20);
    m.SerialNumber = "DW40502141";
    m.Ata.CommandSets = 0x0014;  // PACKET and removable media
    // Runs after CommandSets changes, so word 82 in the stored block reads 0x0014. The block
    // starts at 0x24A30 and Memory grows to 0x24C30.
    PlaceIdentifyBlock(m, 2, 0x4A30);  // the firmware keeps its IDENTIFY data in bank 2
    return m;
}

DriveModel DvdMinusDrive() {
    DriveModel m = Drive("SIM DVD-R/RW", "1.30");
    m.Capabilities.ReadsDvd = true;
    m.Capabilities.WritesCdR = true;
    m.Capabilities.WritesCdRw = true;
    m.Capabilities.WritesDvdR = true;
    m.Capabilities.Profiles = {profile::DvdMinusRwOverwrite, profile::DvdMinusRwSequential, profile::DvdMinusR,
                               profile::DvdRom, profile::CdRw, profile::CdR, profile::CdRom};
    m.VendorCommands.Df = true;
    m.VendorCommands.F30E = true;
    m.BusType = bus_type::Ieee1394;
    m.Ata.MajorVersion = 0x00F0;  // ATA/ATAPI-4 to -7
    // In bank 0 the block starts at 0x8000 and Memory ends at 0x8200; the block carries the
    // changed word 80.
    PlaceIdentifyBlock(m, 0, 0x8000);
    return m;
}

// A DVD+R/+RW writer whose firmware knows none of the chipset's commands.
DriveModel NoVendorDrive() {
    DriveModel m = Drive("SIM DVD+RW", "0.90");
    m.Capabilities.ReadsDvd = true;
    m.Capabilities.WritesCdR = true;
    m.Capabilities.WritesCdRw = true;
    m.Capabilities.Profiles = {profile::DvdPlusRw, profile::DvdPlusR, profile::DvdRom,
                               profile::CdRw,      profile::CdR,      profile::CdRom};
    // Df, F30E and BookType stay false, so this sense answers each vendor command.
    m.VendorCommands.Reject = {0x05, 0x20, 0x00};
    m.BusType = bus_type::Sata;
    return m;
}

// Maps names to drive makers; DriveProfileNames lists the names in this order. Each maker returns
// a new model, so lookups never share state.
const std::pair<const char*, DriveModel (*)()> kDrives[] = {
    {"cdrom", CdRomDrive},   {"dvdrom", DvdRomDrive},       {"cdrw", CdRwDrive},          {"combo", ComboDrive},
    {"dvdwriter", DvdWriterDrive}, {"dvdminus", DvdMinusDrive}, {"novendor", NoVendorDrive},
};

// ---- Discs ------------------------------------------------------------------------------------

constexpr uint32_t kCd80Blocks = 359849;  // lead-out at 79:59:74
constexpr uint32_t kCd74Blocks = 333000;
constexpr uint32_t kDvd5Blocks = 2295104;
constexpr uint32_t kDvdRamBlocks = 2236704;
constexpr uint32_t kDvd9Blocks = 4148992;
constexpr uint32_t kDvd9Layer0 = 2084960;
constexpr uint32_t kDvdDlBlocks = 4173824;
constexpr uint32_t kDvdDlLayer0 = 2086912;
constexpr uint32_t kFirstSessionGap = 11400;  // lead-out, next lead-in and pre-gap after session 1
const Msf kNoTime{0xFF, 0xFF, 0xFF};         // what a closed disc reports for the next lead-in

// Fills number, session, start and size, and leaves every other field at its TrackModel default;
// Open() builds on it.
TrackModel Recorded(uint16_t number, uint16_t session, uint32_t start, uint32_t size) {
    TrackModel t;
    t.Number = number;
    t.Session = session;
    t.Start = start;
    t.Size = size;
    return t;
}

// An empty track open for writing: all of its blocks are free and the next writable address is its
// start.
TrackModel Open(uint16_t number, uint16_t session, uint32_t start, uint32_t size) {
    TrackModel t = Recorded(number, session, start, size);
    t.Blank = true;
    t.FreeBlocks = size;
    t.NwaValid = true;
    t.NextWritable = start;
    return t;
}

// Chooses the profile from the kind: CdRom gives profile::CdRom, CdR gives profile::CdR, and any
// other kind gives profile::CdRw. Recordable kinds get a pre-groove with no base errors, Units 75,
// and two worse zones at 100000-104500 and 250000-250300. A pressed CD keeps the default
// pre-groove.
DiscModel Cd(std::string name, DiscKind kind) {
    DiscModel d;
    d.Name = std::move(name);
    d.Kind = kind;
    d.Profile = kind == DiscKind::CdRom ? profile::CdRom : kind == DiscKind::CdR ? profile::CdR : profile::CdRw;
    d.Errors = {2, 0, {{200000, 230000, 35, 2}}, {}, {}};
    if (kind != DiscKind::CdRom) d.PreGroove = {0, 0, 75, {{100000, 104500, 3, 1}, {250000, 250300, 40, 12}}};
    return d;
}

// Capacity and RecordedEnd are both 296385 blocks, with one recorded track spanning all of it.
DiscModel PressedCd() {
    DiscModel d = Cd("cd-rom", DiscKind::CdRom);
    d.Capacity = d.RecordedEnd = 296385;
    d.Tracks = {Recorded(1, 1, 0, 296385)};
    d.LastSessionLeadIn = kNoTime;
    d.LastPossibleLeadOut = kNoTime;
    d.FormatDescriptorType = 2;
    return d;
}

// A CD-R with the given ATIP lead-in and sub-type.
DiscModel CdR(std::string name, Msf leadIn, uint8_t subType) {
    // Shared base of the CD-R makers: an ATIP with the given lead-in and sub-type, and an
    // 80-minute capacity. Status and tracks are left to the callers.
    DiscModel d = Cd(std::move(name), DiscKind::CdR);
    d.Atip = {true, false, subType, leadIn, Msf{79, 59, 74}};
    d.Capacity = kCd80Blocks;
    d.FormatDescriptorType = 3;  // write-once media: no format capacities of its own
    return d;
}

// One open track covers all 359849 blocks, and the next lead-in reported is the ATIP lead-in
// itself.
DiscModel BlankCdR(std::string name, Msf leadIn, uint8_t subType) {
    DiscModel d = CdR(std::move(name), leadIn, subType);
    d.Status = DiscStatus::Blank;
    d.LastSessionClosed = false;
    d.Tracks = {Open(1, 1, 0, kCd80Blocks)};
    d.LastSessionLeadIn = leadIn;
    d.LastPossibleLeadOut = d.Atip.LastLeadOutStart;
    return d;
}

// used sets both RecordedEnd and the size of the single track; the "cdr" entry passes 250000.
DiscModel ClosedCdR(std::string name, Msf leadIn, uint8_t subType, uint32_t used) {
    DiscModel d = CdR(std::move(name), leadIn, subType);
    d.Status = DiscStatus::Complete;
    d.RecordedEnd = used;
    d.Tracks = {Recorded(1, 1, 0, used)};
    d.LastSessionLeadIn = kNoTime;
    d.LastPossibleLeadOut = kNoTime;  // a complete disc has no lead-out left to place
    return d;
}

// One track written to the end of the disc and never closed: the session stays open, but the
// drive gives the track no next writable address.
DiscModel FullOpenCdR(std::string name, Msf leadIn, uint8_t subType) {
    // RecordedEnd equals the capacity, so the recorded track leaves no block to write even though
    // the session stays unclosed.
    DiscModel d = CdR(std::move(name), leadIn, subType);
    d.Status = DiscStatus::Appendable;
    d.LastSessionClosed = false;
    d.RecordedEnd = kCd80Blocks;
    d.Tracks = {Recorded(1, 1, 0, kCd80Blocks)};
    d.LastSessionLeadIn = leadIn;
    d.LastPossibleLeadOut = d.Atip.LastLeadOutStart;
    return d;
}

// Closed sessions of the given sizes, then an empty session open for writing.
DiscModel AppendableCdR(std::string name, Msf leadIn, uint8_t subType, std::vector<uint32_t> sessions) {
    // sessions must hold at least one size, because RecordedEnd reads the last recorded track.
    DiscModel d = CdR(std::move(name), leadIn, subType);
    d.Status = DiscStatus::Appendable;
    d.LastSessionClosed = false;
    uint32_t start = 0;
    uint16_t number = 1;
    for (uint32_t size : sessions) {
        d.Tracks.push_back(Recorded(number, number, start, size));
        // Each recorded track is its own session. The gap after session 1 is kFirstSessionGap and
        // after later sessions 6900 blocks, so {100000, 50000} gives starts 0, 111400 and then
        // 168300.
        start += size + (number == 1 ? kFirstSessionGap : 6900);
        ++number;
    }
    // Takes the end of the last recorded track, not the open one: 111400 + 50000 = 161400 in that
    // example.
    d.RecordedEnd = d.Tracks.back().Start + d.Tracks.back().Size;
    // The open session's track takes the rest of the disc: 359849 - 168300 = 191549 blocks in that
    // example.
    d.Tracks.push_back(Open(number, number, start, kCd80Blocks - start));
    // The next lead-in is placed 4650 blocks before the open track's start, which is LBA 163650 in
    // the example.
    d.LastSessionLeadIn = Msf::FromLba(static_cast<int>(start) - 4650);
    d.LastPossibleLeadOut = d.Atip.LastLeadOutStart;
    return d;
}

// blank chooses between an empty disc with one open track and a complete disc holding 120000
// blocks in one track. Both report FormatDescriptorType 1.
DiscModel CdRw(std::string name, Msf leadIn, uint8_t subType, bool blank) {
    DiscModel d = Cd(std::move(name), DiscKind::CdRw);
    d.Atip = {true, true, subType, leadIn, Msf{79, 59, 74}};
    d.Capacity = kCd80Blocks;
    d.LastPossibleLeadOut = blank ? d.Atip.LastLeadOutStart : kNoTime;  // FF:FF:FF once complete
    if (blank) {
        d.Status = DiscStatus::Blank;
        d.LastSessionClosed = false;
        d.Tracks = {Open(1, 1, 0, kCd80Blocks)};
        d.LastSessionLeadIn = leadIn;
        d.FormatDescriptorType = 1;
    } else {
        d.Status = DiscStatus::Complete;
        d.RecordedEnd = 120000;
        d.Tracks = {Recorded(1, 1, 0, 120000)};
        d.LastSessionLeadIn = kNoTime;
        d.FormatDescriptorType = 1;
    }
    return d;
}

// Common DVD base: the caller's book type, kind, profile and capacity, book version 1, and no
// lead-in or lead-out times. Every kind except DVD-ROM gets a pre-groove with base errors 1 and 64
// units per sample. Tracks and status are left to Written or BlankDvd.
DiscModel Dvd(std::string name, DiscKind kind, uint8_t bookType, uint16_t prof, uint32_t capacity) {
    DiscModel d;
    d.Name = std::move(name);
    d.Kind = kind;
    d.BookType = bookType;
    d.BookVersion = 1;
    d.Profile = prof;
    d.Capacity = capacity;
    d.LastSessionLeadIn = kNoTime;
    d.LastPossibleLeadOut = kNoTime;
    d.Errors = {4, 0, {{1500000, 1600000, 60, 3}}, {}, {}};
    if (kind != DiscKind::DvdRom) d.PreGroove = {1, 0, 64, {{600000, 610000, 8, 2}, {1500000, 1500400, 48, 20}}};
    return d;
}

// Replaces the tracks with one recorded track of used blocks from LBA 0. Appendable adds an open
// track 2 in session 2 over the rest, so used must not exceed Capacity; dvd+r passes 1000000 of
// 2295104, leaving 1295104 free from LBA 1000000. Complete leaves LastSessionClosed at its
// default.
DiscModel Written(DiscModel d, uint32_t used, DiscStatus status) {
    d.Status = status;
    d.RecordedEnd = used;
    d.Tracks = {Recorded(1, 1, 0, used)};
    if (status == DiscStatus::Appendable) {
        d.LastSessionClosed = false;
        d.Tracks.push_back(Open(2, 2, used, d.Capacity - used));
    }
    return d;
}

// One open track over the whole capacity, with RecordedEnd reset to 0.
DiscModel BlankDvd(DiscModel d) {
    d.Status = DiscStatus::Blank;
    d.LastSessionClosed = false;
    d.RecordedEnd = 0;
    d.Tracks = {Open(1, 1, 0, d.Capacity)};
    return d;
}

// Sets only the three DVD+R/+RW identifiers and passes everything else through, so it can wrap
// Dvd() before Written or BlankDvd.
DiscModel PlusIds(DiscModel d, std::string mid, std::string type, uint8_t revision) {
    d.PlusManufacturerId = std::move(mid);
    d.PlusMediaTypeId = std::move(type);
    d.PlusRevision = revision;
    return d;
}

DiscModel MinusId(DiscModel d, std::string id) {
    d.MinusManufacturerId = std::move(id);
    return d;
}

// No medium: trayOpen chooses the name and the tray state, and every other field keeps its default
// apart from the descriptor type.
DiscModel NoDisc(bool trayOpen) {
    DiscModel d;
    d.Name = trayOpen ? "open" : "none";
    d.TrayOpen = trayOpen;
    d.FormatDescriptorType = 3;
    return d;
}

// Written replaces the tracks, so the layer fields are set afterwards on the complete two-layer
// disc.
DiscModel DvdRom() {
    DiscModel d = Written(Dvd("dvd-rom", DiscKind::DvdRom, 0, profile::DvdRom, kDvd9Blocks), kDvd9Blocks,
                          DiscStatus::Complete);
    d.Layers = 2;
    d.Layer0Size = kDvd9Layer0;
    d.Densities = 0x10;  // 0.293 um/bit on both layers
    d.ProtectionSystem = 1;  // CSS
    d.RegionMask = 0xFE;     // region 1 only
    return d;
}

DiscModel DvdRam() {
    DiscModel d = Written(Dvd("dvd-ram", DiscKind::DvdRam, 1, profile::DvdRam, kDvdRamBlocks), kDvdRamBlocks,
                          DiscStatus::Complete);
    d.DataAreaStart = 0x31000;
    d.FormatDescriptorType = 2;
    return d;
}

DiscModel DvdMinusRwOverwrite() {
    DiscModel d = MinusId(Dvd("dvd-rw", DiscKind::DvdMinusRw, 3, profile::DvdMinusRwOverwrite, kDvd5Blocks),
                          "RITEKW04");
    // Tracks[0] holds the written data only after Written, which replaces the tracks; FixedPacket
    // set before this call would be lost.
    d = Written(d, kDvd5Blocks, DiscStatus::Complete);
    d.FormatDescriptorType = 2;
    d.Tracks[0].FixedPacket = true;
    return d;
}

DiscModel DvdMinusRwSequentialBlank() {
    DiscModel d = MinusId(Dvd("dvd-rw-seq", DiscKind::DvdMinusRw, 3, profile::DvdMinusRwSequential, kDvd5Blocks),
                          "RITEKW04");
    d = BlankDvd(d);
    d.FormatDescriptorType = 1;
    return d;
}

// Sequential recording written in fixed packets: the format capacities do not say
// "formatted", the track does.
DiscModel DvdMinusRwPacket() {
    DiscModel d = MinusId(Dvd("dvd-rw-packet", DiscKind::DvdMinusRw, 3, profile::DvdMinusRwSequential,
                              kDvd5Blocks), "MCC 01RW11n9");
    // Appendable: track 1 holds 400000 blocks in fixed packets, and track 2 stays open over the
    // remaining 1895104.
    d = Written(d, 400000, DiscStatus::Appendable);
    d.FormatDescriptorType = 1;
    d.Tracks[0].FixedPacket = true;
    return d;
}

// Sequential recording, written to the end and finalised: no writable address, not formatted.
DiscModel DvdMinusRwSequentialClosed() {
    DiscModel d = MinusId(Dvd("dvd-rw-closed", DiscKind::DvdMinusRw, 3, profile::DvdMinusRwSequential, kDvd5Blocks),
                          "RITEKW04");
    d = Written(d, kDvd5Blocks, DiscStatus::Complete);
    d.FormatDescriptorType = 1;
    return d;
}

DiscModel DvdPlusRw(bool formatted) {
    // formatted selects both the name and the shape: a complete disc over all 2295104 blocks, or a
    // blank one with a single open track.
    DiscModel d = PlusIds(Dvd(formatted ? "dvd+rw" : "dvd+rw-blank", DiscKind::DvdPlusRw, 9, profile::DvdPlusRw,
                              kDvd5Blocks),
                          "RICOHJPN", "W11", 0x01);
    if (formatted) {
        d = Written(d, kDvd5Blocks, DiscStatus::Complete);
        d.FormatDescriptorType = 2;
    } else {
        d = BlankDvd(d);
        d.FormatDescriptorType = 1;
    }
    return d;
}

using DiscMaker = std::function<DiscModel()>;

// Built on the first call and kept for the rest of the run; DiscProfileNames lists the names in
// this order. Each entry is a maker, so every lookup builds a new disc.
const std::vector<std::pair<std::string, DiscMaker>>& DiscTable() {
    static const std::vector<std::pair<std::string, DiscMaker>> table = {
        {"none", [] { return NoDisc(false); }},
        {"open", [] { return NoDisc(true); }},
        {"cd-rom", PressedCd},
        // CD-R of several makers and ATIP sub-types.
        {"cdr-blank", [] { return BlankCdR("cdr-blank", {97, 24, 1}, 1); }},           // Taiyo Yuden
        {"cdr", [] { return ClosedCdR("cdr", {97, 26, 66}, 2, 250000); }},             // CMC
        {"cdr-ritek", [] { return AppendableCdR("cdr-ritek", {97, 31, 0}, 7, {180000}); }},
        {"cdr-multisession",
         [] { return AppendableCdR("cdr-multisession", {97, 34, 23}, 0, {100000, 50000}); }},  // Mitsubishi
        {"cdr-full-open", [] { return FullOpenCdR("cdr-full-open", {97, 26, 66}, 2); }},  // CMC
        {"cdr-lead", [] { return BlankCdR("cdr-lead", {97, 26, 54}, 4); }},            // Lead Data, cyanine
        {"cdr-lead55", [] { return BlankCdR("cdr-lead55", {97, 26, 55}, 5); }},        // Lead Data, phthalocyanine
        {"cdr-unknown", [] { return BlankCdR("cdr-unknown", {95, 0, 0}, 6); }},
        // CD-RW kinds.
        {"cdrw-blank", [] { return CdRw("cdrw-blank", {97, 27, 0}, 0, true); }},       // Ricoh, normal
        {"cdrw", [] { return CdRw("cdrw", {97, 27, 0}, 0, false); }},
        {"cdrw-hs", [] { return CdRw("cdrw-hs", {97, 34, 24}, 1, true); }},            // high speed
        {"cdrw-us", [] { return CdRw("cdrw-us", {97, 23, 10}, 2, true); }},            // ultra speed 24x
        {"cdrw-us32", [] { return CdRw("cdrw-us32", {97, 23, 10}, 3, false); }},       // ultra speed 32x
        {"cdrw-odd", [] { return CdRw("cdrw-odd", {97, 27, 0}, 5, true); }},           // a sub-type without a name
        // DVDs.
        {"dvd-rom", DvdRom},
        {"dvd-ram", DvdRam},
        {"dvd-r-blank",
         [] { return BlankDvd(MinusId(Dvd("dvd-r-blank", DiscKind::DvdMinusR, 2, profile::DvdMinusR, kDvd5Blocks),
                                      "CMC MAG. AE1")); }},
        {"dvd-r", [] {
             // Complete with 1200000 of 2295104 blocks written, so only track 1 exists.
             return Written(MinusId(Dvd("dvd-r", DiscKind::DvdMinusR, 2, profile::DvdMinusR, kDvd5Blocks),
                                    "MCC 03RG20"),
                            1200000, DiscStatus::Complete);
         }},
        {"dvd-rw", DvdMinusRwOverwrite},
        {"dvd-rw-seq", DvdMinusRwSequentialBlank},
        {"dvd-rw-packet", DvdMinusRwPacket},
        {"dvd-rw-closed", DvdMinusRwSequentialClosed},
        {"dvd+rw", [] { return DvdPlusRw(true); }},
        {"dvd+rw-blank", [] { return DvdPlusRw(false); }},
        {"dvd+r-blank", [] {
             return BlankDvd(PlusIds(Dvd("dvd+r-blank", DiscKind::DvdPlusR, 10, profile::DvdPlusR, kDvd5Blocks),
                                     "YUDEN000", "T02", 0x00));
         }},
        {"dvd+r", [] {
             return Written(PlusIds(Dvd("dvd+r", DiscKind::DvdPlusR, 10, profile::DvdPlusR, kDvd5Blocks), "MCC",
                                    "004", 0x00),
                            1000000, DiscStatus::Appendable);
         }},
        {"dvd+r-closed", [] {
             return Written(PlusIds(Dvd("dvd+r-closed", DiscKind::DvdPlusR, 10, profile::DvdPlusR, kDvd5Blocks),
                                    "ricohjpn", "R02", 0x00),
                            2200000, DiscStatus::Complete);
         }},
        // A DVD+R whose second burn was cut short: the track it left in the open session is
        // partly written, damaged, and has no next writable address.
        {"dvd+r-damaged", [] {
             DiscModel d = Written(PlusIds(Dvd("dvd+r-damaged", DiscKind::DvdPlusR, 10, profile::DvdPlusR,
                                               kDvd5Blocks),
                                           "MCC", "004", 0x00),
                                   1000000, DiscStatus::Appendable);
             // Appendable left the open track 2 last. That track becomes non-blank, damaged,
             // without a writable address and with no free blocks, while track 1 and the open
             // session stay as they are.
             TrackModel& cut = d.Tracks.back();
             cut.Blank = false;
             cut.Damaged = true;
             cut.NwaValid = false;
             cut.FreeBlocks = 0;
             return d;
         }},
        // A DVD+R whose book type was set to DVD-ROM.
        {"dvd+r-rom", [] {
             // Book type 0 is given while kind and profile stay DVD+R.
             return Written(PlusIds(Dvd("dvd+r-rom", DiscKind::DvdPlusR, 0, profile::DvdPlusR, kDvd5Blocks),
                                    "RICOHJPN", "R02", 0x00),
                            2200000, DiscStatus::Complete);
         }},
        {"dvd+r-dl", [] {
             // A blank two-layer disc; Layers and Layer0Size are set after BlankDvd, which leaves
             // them untouched.
             DiscModel d = BlankDvd(PlusIds(
                 Dvd("dvd+r-dl", DiscKind::DvdPlusRDl, 14, profile::DvdPlusRDl, kDvdDlBlocks), "MKM", "001", 0x00));
             d.Layers = 2;
             d.Layer0Size = kDvdDlLayer0;
             d.Densities = 0x10;
             return d;
         }},
        // A DVD+R DL written to the end of layer 1 and closed.
        {"dvd+r-dl-full", [] {
             // All 4173824 blocks are written across both layers, and Complete means Written adds
             // no open track.
             DiscModel d = Written(PlusIds(Dvd("dvd+r-dl-full", DiscKind::DvdPlusRDl, 14, profile::DvdPlusRDl,
                                               kDvdDlBlocks),
                                           "MKM", "001", 0x00),
                                   kDvdDlBlocks, DiscStatus::Complete);
             d.Layers = 2;
             d.Layer0Size = kDvdDlLayer0;
             return d;
         }},
    };
    return table;
}

}  // namespace

// Searches kDrives by exact, case-sensitive name and runs the matching maker, returning its fresh
// model. An unknown name gives nullopt.
std::optional<DriveModel> DriveProfile(std::string_view name) {
    for (const auto& [n, make] : kDrives)
        if (name == n) return make();
    return std::nullopt;
}

std::vector<std::string> DriveProfileNames() {
    std::vector<std::string> names;
    for (const auto& d : kDrives) names.emplace_back(d.first);
    return names;
}

// Searches DiscTable() the same way, building a new disc for each match.
std::optional<DiscModel> DiscProfile(std::string_view name) {
    for (const auto& [n, make] : DiscTable())
        if (name == n) return make();
    return std::nullopt;
}

std::vector<std::string> DiscProfileNames() {
    std::vector<std::string> names;
    for (const auto& d : DiscTable()) names.push_back(d.first);
    return names;
}

// Parses comma-separated items, each either drive or drive:disc; a drive given without a disc gets
// "none". Items are checked in order, and the first failure stops the parse and writes its reason
// to why when why is not null. For example, "cdrw:cdr-blank,combo" gives two drives, the second
// with no disc.
std::optional<std::vector<SimulatedDrive>> ParseSimulateSpec(std::string_view text, std::string* why) {
    // Returns std::nullopt, which converts to the function's optional result.
    const auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const auto joined = [](const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        return list;
    };
    if (text.empty()) return fail("the value is empty");
    std::vector<SimulatedDrive> drives;
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // An empty item comes from a leading, trailing or doubled comma. An item of only a colon
        // has an empty drive name and fails as an unknown drive instead.
        if (item.empty()) return fail("an empty item (two commas in a row, or one at an end)");
        const size_t colon = item.find(':');
        const std::string_view driveName = item.substr(0, colon);
        // Text after the colon is the disc name even when empty, so "cdrw:" fails as the unknown
        // disc "".
        const std::string_view discName = colon == std::string_view::npos ? "none" : item.substr(colon + 1);
        auto drive = DriveProfile(driveName);
        if (!drive)
            return fail("unknown drive \"" + std::string(driveName) + "\" (drives: " + joined(DriveProfileNames()) + ")");
        auto disc = DiscProfile(discName);
        if (!disc)
            return fail("unknown disc \"" + std::string(discName) + "\" (discs: " + joined(DiscProfileNames()) + ")");
        // A drive that reads only CDs cannot hold a DVD it reads: no such machine exists.
        if (disc->IsDvd() && !drive->Capabilities.ReadsDvd)
            return fail("the drive \"" + std::string(driveName) + "\" reads no DVD, so it cannot hold \"" +
                        std::string(discName) + "\"");
        // Keeps the drive's name as typed in the spec; the same drive may appear more than once.
        drives.push_back({std::string(driveName), std::move(*drive), std::move(*disc)});
        // The last item has no comma after it; otherwise the text after the comma is parsed next.
        if (comma == std::string_view::npos) return drives;
        text = text.substr(comma + 1);
    }
}

}  // namespace velkor

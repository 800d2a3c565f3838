// What a simulated disc is: its kind, its physical and recorded layout and the identifiers a
// drive reads from it. The simulated drive answers every disc-related command from this record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drive/AddressUtils.h"
#include "sim/models/PreGroove.h"

namespace velkor {

enum class DiscKind : uint8_t {
    None,  // nothing in the drive
    CdRom,
    CdR,
    CdRw,
    DvdRom,
    DvdRam,
    DvdMinusR,
    DvdMinusRw,
    DvdPlusRw,
    DvdPlusR,
    DvdPlusRDl,
};

// Recording state as READ DISC INFORMATION reports it (byte 2 bits 1-0).
enum class DiscStatus : uint8_t { Blank = 0, Appendable = 1, Complete = 2 };

// One track of the disc, in logical blocks.
struct TrackModel {
    uint16_t Number = 1;
    uint16_t Session = 1;
    uint32_t Start = 0;
    uint32_t Size = 0;        // recorded (or reserved) blocks
    uint32_t FreeBlocks = 0;  // blocks still writable in the track
    bool Blank = false;
    bool Data = true;         // data track (control 4) or audio
    bool FixedPacket = false;
    bool Damaged = false;     // a burn cut short left it unusable (READ TRACK INFORMATION byte 5 bit 5)
    bool NwaValid = false;
    uint32_t NextWritable = 0;
};

// The Absolute Time In Pre-groove of a recordable CD.
struct AtipModel {
    bool Present = false;
    bool Rewritable = false;  // ATIP disc type bit
    uint8_t SubType = 0;      // disc sub-type 0-7
    Msf LeadInStart;          // also names the maker
    Msf LastLeadOutStart;     // last possible start of the lead-out
};

// Error counts the drive's decoder meets while scanning: C1 and C2 per second on a CD, PI and
// PI failures per ECC block on a DVD. Zones override the base counts; unreadable stretches fail.
struct ErrorZone {
    uint32_t Start = 0;  // first LBA
    uint32_t End = 0;    // first LBA after the zone
    uint16_t First = 0;
    uint16_t Second = 0;
};

// A stretch where the scans' position polls fail with a sense of their own (03/09/00: the
// servo lost track).
struct SenseZone {
    uint32_t Start = 0;
    uint32_t End = 0;  // first LBA after the zone
    uint8_t Key = 0;
    uint8_t Asc = 0;
    uint8_t Ascq = 0;
};

struct ErrorProfile {
    uint16_t BaseFirst = 0;
    uint16_t BaseSecond = 0;
    std::vector<ErrorZone> Zones;
    std::vector<ErrorZone> Unreadable;  // counts unused; polls fail with 03/11/00
    std::vector<SenseZone> PollSenses;
};

struct DiscModel {
    std::string Name;  // the profile name
    DiscKind Kind = DiscKind::None;
    bool TrayOpen = false;  // only meaningful without a disc

    // Physical format (DVD) and the family the drive sees (MMC profile).
    uint8_t BookType = 0;     // high nibble of physical format byte 4
    uint8_t BookVersion = 0;  // low nibble
    uint8_t Layers = 1;
    uint32_t Layer0Size = 0;  // blocks on layer 0 of a dual-layer disc
    uint32_t DataAreaStart = 0x30000;  // first physical sector of the data area
    uint16_t Profile = 0;     // current profile the drive reports with this disc
    uint8_t Densities = 0x00;  // physical format byte 7: linear (bits 7-4) and track density
    // Copyright information: protection system type (0 none, 1 CSS/CPPM, 2 CPRM) and the
    // region mask (bit i set: not playable in region i + 1).
    uint8_t ProtectionSystem = 0;
    uint8_t RegionMask = 0x00;

    // Size and recording state, in 2048-byte blocks.
    uint32_t Capacity = 0;     // blocks the disc holds (formatted or recordable capacity)
    uint32_t RecordedEnd = 0;  // first block after the recorded data
    DiscStatus Status = DiscStatus::Complete;
    // Reads beyond the recorded area are answered (as if the drive read on into the run-out)
    // instead of refused: some drives do this at the end of a disc.
    bool ReadsPastEnd = false;
    bool LastSessionClosed = true;
    std::vector<TrackModel> Tracks;  // in disc order; the sessions are those of the tracks
    Msf LastSessionLeadIn;      // READ DISC INFORMATION bytes 17-19
    Msf LastPossibleLeadOut;    // READ DISC INFORMATION bytes 21-23

    AtipModel Atip;

    // Format capacities: the current descriptor's type (1 unformatted, 2 formatted, 3 no medium).
    // Its format type bits are reserved in the answer: a drive does not report them there.
    uint8_t FormatDescriptorType = 2;

    // Identifiers of recordable DVDs: the +R/+RW manufacturer id (8 characters), media type
    // id (3 characters) and revision from the physical format, and the -R/-RW pre-recorded
    // manufacturer id (12 characters, two halves of 6).
    std::string PlusManufacturerId;
    std::string PlusMediaTypeId;
    uint8_t PlusRevision = 0;
    std::string MinusManufacturerId;

    ErrorProfile Errors;
    // ATIP/ADIP decoding errors of the groove (recordable discs), and what writes put on it.
    PreGrooveProfile PreGroove;
    WriteCheck Writes;

    bool IsCd() const { return Kind == DiscKind::CdRom || Kind == DiscKind::CdR || Kind == DiscKind::CdRw; }
    bool IsDvd() const { return Kind != DiscKind::None && !IsCd(); }
};

}  // namespace velkor

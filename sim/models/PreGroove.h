// The pre-groove of a recordable disc as the drive's ATIP/ADIP decoder meets it: how many
// address words it fails to decode per sample at each place, and which blocks a write put on
// the disc with which address stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velkor {

// Decoding errors in [Start, End): per sample of 75 ATIP frames (CD) or of Units ADIP units (DVD).
struct PreGrooveZone {
    uint32_t Start = 0;
    uint32_t End = 0;
    uint8_t Errors = 0;
    uint8_t ContErrors = 0;  // errors in a row
};

struct PreGrooveProfile {
    uint8_t BaseErrors = 0;
    uint8_t BaseContErrors = 0;
    // ADIP units a DVD sample covers (DF 82 05 bytes 6-7); 0 is a drive that reports none.
    uint16_t Units = 64;
    std::vector<PreGrooveZone> Zones;  // the first zone holding an address wins

    const PreGrooveZone* ZoneAt(uint32_t lba) const {
        for (const PreGrooveZone& z : Zones)
            if (lba >= z.Start && lba < z.End) return &z;
        return nullptr;
    }
    uint8_t ErrorsAt(uint32_t lba) const {
        const PreGrooveZone* z = ZoneAt(lba);
        return z ? z->Errors : BaseErrors;
    }
    uint8_t ContErrorsAt(uint32_t lba) const {
        const PreGrooveZone* z = ZoneAt(lba);
        return z ? z->ContErrors : BaseContErrors;
    }
};

// What the writes put on the disc, as the drive checks it: every 2048-byte block written (test
// writes excluded) and those whose LBA stamp (bytes 0-3, big-endian) or check word (bytes
// 2046-2047, little-endian: payload sum plus stamp sum) does not match where it landed.
struct WriteCheck {
    uint64_t Blocks = 0;
    uint64_t BadStamps = 0;
    uint64_t BadCheckWords = 0;
    std::optional<uint32_t> FirstBad;  // LBA of the first block that failed a check
    std::optional<uint32_t> FirstLba;  // lowest and highest block written
    std::optional<uint32_t> LastLba;
};

}  // namespace velkor

// The sense key, ASC and ASCQ of a drive's sense data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velkor {

struct SenseCodes {
    uint8_t Key = 0;
    uint8_t Asc = 0;
    uint8_t Ascq = 0;
};

// Reads fixed-format sense (key at byte 2, ASC 12, ASCQ 13) and descriptor-format sense
// (response code 72h/73h: bytes 1, 2, 3). Only the first length bytes are valid; whatever lies
// beyond them reads as 0.
SenseCodes DecodeSense(const uint8_t* sense, std::size_t length);

}  // namespace velkor

// The sense key, ASC and ASCQ of a drive's sense data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drive/SenseCode.h"

namespace velkor {

using SenseCodes = SenseCode;

// Reads fixed-format sense (key at byte 2, ASC 12, ASCQ 13) and descriptor-format sense
// (response code 72h/73h: bytes 1, 2, 3). Only the first length bytes are valid; whatever lies
// beyond them reads as 0.
SenseCodes DecodeSense(const uint8_t* sense, std::size_t length);

}  // namespace velkor

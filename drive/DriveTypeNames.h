// Display names of the drive kinds (DriveTypeCode), each blank-padded to 9 characters.
#pragma once

#include <cstdint>

namespace velkor {

constexpr int DriveTypeNameCount = 12;

// The name of a DriveTypeCode 0-11; a code outside the table gives the name of 0 ("UNKNOWN  ").
const char* DriveTypeName(uint8_t code);

}  // namespace velkor

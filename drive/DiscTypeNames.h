// Display names of the disc kinds (DiscTypeCode), each blank-padded to 21 characters.
#pragma once

#include <cstdint>

namespace velkor {

constexpr int DiscTypeNameCount = 22;

// The name of a DiscTypeCode 0-21; a code outside the table gives the name of 1 ("UNKNOWN").
const char* DiscTypeName(uint8_t code);

}  // namespace velkor

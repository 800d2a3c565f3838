#include "drive/DiscTypeNames.h"

#include "drive/PaddedName.h"

#include <iterator>

namespace velkor {
namespace {

// Codes 3 and 4 are both plain CD-R (ATIP sub-types 0 and 1).
constexpr PaddedName<21> kDiscTypeNames[] = {
    "NO MEDIA",
    "UNKNOWN",
    "CD-ROM",
    "CDR",
    "CDR",
    "CDR (A-)",
    "CDR (A+)",
    "CDR (B-)",
    "CDR (B+)",
    "CDR (C-)",
    "CDR (C+)",
    "NORMAL CD-RW",
    "HIGH SPEED CD-RW",
    "ULTRA SPEED CD-RW 24X",
    "ULTRA SPEED CD-RW 32X",
    "DVD-ROM",
    "DVD-RAM",
    "DVD-R",
    "DVD-RW",
    "DVD+RW",
    "DVD+R",
    "DVD+R DL",
};
static_assert(std::size(kDiscTypeNames) == DiscTypeNameCount);

constexpr uint8_t kUnknownDisc = 1;

}  // namespace

const char* DiscTypeName(uint8_t code) {
    // The code comes from a byte; never index past the table.
    return kDiscTypeNames[code < DiscTypeNameCount ? code : kUnknownDisc].Text;
}

}  // namespace velkor

#include "drive/DriveTypeNames.h"

#include "drive/PaddedName.h"

#include <iterator>

namespace velkor {
namespace {

constexpr PaddedName<9> kDriveTypeNames[] = {
    "UNKNOWN", "CD-ROM", "DVD-ROM", "CD-RW",     "COMBO",     "DVD-R",
    "DVD+R",   "DVD+RW", "DVD-RW",  "DVD+R/+RW", "DVD-R/-RW", "DVD DUAL",
};
static_assert(std::size(kDriveTypeNames) == DriveTypeNameCount);

}  // namespace

const char* DriveTypeName(uint8_t code) {
    // The code comes from a byte; never index past the table.
    return kDriveTypeNames[code < DriveTypeNameCount ? code : 0].Text;
}

}  // namespace velkor

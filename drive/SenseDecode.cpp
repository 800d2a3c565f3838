/*
 * Extracts the sense key, ASC and ASCQ from raw sense bytes of either format.
 */
#include "drive/SenseDecode.h"

namespace velkor {

SenseCodes DecodeSense(const uint8_t* sense, std::size_t length) {
    auto at = [&](std::size_t i) -> uint8_t { return i < length ? sense[i] : 0; };
    SenseCodes codes;
    // Bit 7 is masked off, so F2h counts as descriptor format 72h and F0h as fixed format 70h.
    const uint8_t responseCode = at(0) & 0x7F;
    if (responseCode == 0x72 || responseCode == 0x73) {
        codes.Key = at(1) & 0x0F;
        codes.Asc = at(2);
        codes.Ascq = at(3);
    } else {
        codes.Key = at(2) & 0x0F;
        codes.Asc = at(12);
        codes.Ascq = at(13);
    }
    return codes;
}

}  // namespace velkor

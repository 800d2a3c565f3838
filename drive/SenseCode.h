// The sense of a finished command (key, ASC, ASCQ) and the questions asked about it.
// A command that succeeded leaves all three at 0.
#pragma once

#include "drive/SenseTextTable.h"

#include <cstdint>
#include <string>

namespace velkor {

struct SenseCode {
    uint8_t Key = 0;
    uint8_t Asc = 0;
    uint8_t Ascq = 0;

    bool operator==(const SenseCode&) const = default;
};

constexpr bool SenseIs(const SenseCode& sense, uint8_t key, uint8_t asc, uint8_t ascq) {
    return sense.Key == key && sense.Asc == asc && sense.Ascq == ascq;
}

// Any ASCQ.
constexpr bool SenseKeyAscIs(const SenseCode& sense, uint8_t key, uint8_t asc) {
    return sense.Key == key && sense.Asc == asc;
}

constexpr bool SenseKeyIs(const SenseCode& sense, uint8_t key) { return sense.Key == key; }

// "052400".
inline std::string GetSenseCode(const SenseCode& sense) {
    return FormatSenseCode(sense.Key, sense.Asc, sense.Ascq);
}

// "052400 INVALID FIELD IN CDB".
inline std::string GetSenseText(const SenseCode& sense) {
    return FormatSense(sense.Key, sense.Asc, sense.Ascq);
}

}  // namespace velkor

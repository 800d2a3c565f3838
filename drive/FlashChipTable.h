// Names of the flash-ROM chips found in drives, by their JEDEC maker and device ids.
#pragma once

#include <cstdint>
#include <span>

namespace velkor {

struct FlashChipRow {
    uint8_t MakerId;
    uint8_t DeviceId;
    const char* Name;  // at most 39 characters
};

// The last row, FF FF, names an unknown chip.
constexpr int FlashChipRowCount = 87;

std::span<const FlashChipRow> FlashChipTable();

// The first row with both ids; null when none has them.
const char* FindFlashChip(uint8_t makerId, uint8_t deviceId);

}  // namespace velkor

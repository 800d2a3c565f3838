// Makers of recordable CDs by the lead-in start of the disc's ATIP.
#pragma once

#include <cstdint>
#include <span>

namespace velkor {

struct CdrMakerRow {
    uint32_t Start;    // lead-in start as the decimal number mm*10000 + ss*100 + ff
    const char* Name;  // at most 47 characters
};

// 128 makers in ascending order of start, then the sentinel {995974, "Unknown Manufacturer"}.
constexpr int CdrMakerRowCount = 129;

std::span<const CdrMakerRow> CdrMakerTable();

// The maker whose range [start of its row, start of the next row) holds the value;
// outside every range the sentinel's "Unknown Manufacturer". Never null.
const char* FindCDRManufacturer(uint32_t leadInStart);

}  // namespace velkor

// Figures the timed runs and the laser check compute, guarded against a zero or negative
// time and a zero reference value.
#pragma once

#include <cstdint>

namespace velkor {

// blocks * count 2 KB sectors over seconds, in kB/s; 0 when no time was measured.
double TransferRateKBps(uint32_t blocks, uint32_t count, double seconds);

// |d - c| * 100 / c in percent; -1 when c is 0 (no percentage can be formed).
double LaserDecayPercent(uint32_t c, uint32_t d);

}  // namespace velkor

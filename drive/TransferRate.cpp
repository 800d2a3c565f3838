/*
 * Rate and percentage formulas with guards on their divisors.
 */
#include "drive/TransferRate.h"

namespace velkor {

double TransferRateKBps(uint32_t blocks, uint32_t count, double seconds) {
    if (!(seconds > 0.0)) return 0.0;
    return static_cast<double>(blocks) * count * 2.0 / seconds;
}

double LaserDecayPercent(uint32_t c, uint32_t d) {
    if (c == 0) return -1.0;
    // Larger minus smaller, so the unsigned subtraction cannot wrap; c=200, d=150 gives 25.
    const double diff = d > c ? double(d - c) : double(c - d);
    return diff * 100.0 / c;
}

}  // namespace velkor

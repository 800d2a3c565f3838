// The random seek targets: 31-bit pseudo-random numbers (the minimal standard generator),
// seeded once per test from the process clock, so a run repeats on a virtual clock.
#pragma once

#include <cstdint>
#include <random>

#include "platform/Clock.h"

namespace velkor {

class SeekRandom {
public:
    void SeedFromClock() { engine_.seed(static_cast<uint32_t>(CurrentClock().Ticks() & 0x7FFFFFFF)); }
    // A value in 1 .. 2^31 - 2.
    uint32_t Next() { return static_cast<uint32_t>(engine_()); }
    // A value in 0 .. range - 1; range must be above 0.
    int64_t Below(int64_t range) { return static_cast<int64_t>(Next()) % range; }

private:
    std::minstd_rand engine_;
};

}  // namespace velkor

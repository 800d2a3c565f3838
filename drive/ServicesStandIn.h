// Temporary: the parts of the stopwatch and platform information the drive object uses, until
// the real ones are in the tree.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace velkor {

class HiTimer {
public:
    void Start(bool reset) {
        if (reset) TotalTicks = 0;
        StartTicks = CurrentClock().Ticks();
    }
    void Stop() {
        TotalTicks += CurrentClock().Ticks() - StartTicks;
        StartTicks = 0;
    }
    long double Total() const {
        int64_t f = CurrentClock().Frequency();
        return f ? static_cast<long double>(TotalTicks) / f : 0.0L;
    }
    int64_t StartTicks = 0;
    int64_t TotalTicks = 0;
};

class OSInfo {
public:
    bool IsNT() const { return PlatformNT != 0; }
    uint8_t PlatformNT = 1;
};

}  // namespace velkor

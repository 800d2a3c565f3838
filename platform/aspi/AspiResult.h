// A pass-through outcome in the terms the ASPI library's backends report: the machine's
// devices (through SG_IO) and the simulated drives (through the drive bus) fill it the same way.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/ScsiDevice.h"
#include "platform/aspi/wnaspi32.h"

namespace velkor {

inline VelkorAspiResult AspiResultFrom(const ScsiOutcome& outcome) {
    VelkorAspiResult result{};
    result.Completed = outcome.Completed;
    result.TimedOut = outcome.TimedOut;
    result.ScsiStatus = outcome.Status;
    result.HostStatus = outcome.HostStatus;
    result.DriverStatus = outcome.DriverStatus;
    result.SenseLength = std::min<uint8_t>(outcome.SenseLength, sizeof result.Sense);
    std::memcpy(result.Sense, outcome.Sense.data(), std::min(sizeof result.Sense, outcome.Sense.size()));
    result.Transferred = outcome.Transferred;
    result.Error = outcome.PlatformError;
    return result;
}

}  // namespace velkor

/*
 * Sets the drive's speed for a scan and turns the drive's last command into a status text.
 */
#include "engines/DriveHelpers.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "drive/AccessDenied.h"
#include "drive/AtapiDevice.h"
#include "engines/EngineFormat.h"

namespace velkor {

bool SetScanSpeed(AtapiDevice& device, float speed, bool dvd) {
    // The negated comparison sends NaN as well as any value below 1 to the drive's maximum speed.
    if (!(speed >= 1.0f)) return device.SetSpeed(true, dvd, 0, 0);
    // Values are clamped at 65535 and truncated, so 8.7 becomes 8.
    const uint32_t x = speed >= 65535.0f ? 65535u : static_cast<uint32_t>(std::trunc(speed));
    return device.SetSpeed(false, dvd, x, x);
}

bool AnsweredAtLeast(const AtapiDevice& device, uint32_t bytes) { return device.LastCommand.Transferred >= bytes; }

bool FailedWithoutSense(const AtapiDevice& device) {
    return device.LastCommand.Status != CommandStatus::CheckCondition || device.LastCommand.SenseKey == 0;
}

std::string CommandFailureText(const AtapiDevice& device) {
    const CommandRecord& last = device.LastCommand;
    // The checks run in order: sense text first, then access denied, time-out, check condition
    // without sense, system error text, and a generic text last.
    if (last.Status == CommandStatus::CheckCondition && last.SenseKey != 0) return device.GetSenseText();
    const uint32_t error = device.LastError;
    if (IsAccessDeniedError(error)) return AccessDeniedStatus(device);
    if (last.TimedOut || error == AtapiDevice::kTimeoutError) return "The drive did not answer in time.";
    if (last.Status == CommandStatus::CheckCondition) return "The drive reported an error without sense data.";
    if (error != 0) return Format("The command did not reach the drive: %s.", std::strerror(static_cast<int>(error)));
    return "The drive did not complete the command.";
}

}  // namespace velkor

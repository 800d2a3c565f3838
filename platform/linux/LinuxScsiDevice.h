// One opened /dev/srN; each command is one SG_IO ioctl.
#pragma once

#include <memory>
#include <string>

#include "platform/ScsiDevice.h"

namespace velkor {

class LinuxScsiDevice final : public ScsiDevice {
public:
    // Opens path read/write and non-blocking (so that a drive with an empty tray opens).
    // Nullptr on failure, with the errno in *errorOut.
    static std::unique_ptr<LinuxScsiDevice> Open(const std::string& path, int* errorOut);
    ~LinuxScsiDevice() override;
    LinuxScsiDevice(const LinuxScsiDevice&) = delete;
    LinuxScsiDevice& operator=(const LinuxScsiDevice&) = delete;

    ScsiOutcome Execute(const ScsiRequest& request) override;

private:
    explicit LinuxScsiDevice(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace velkor

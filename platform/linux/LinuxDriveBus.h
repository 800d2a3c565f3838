// The machine's CD/DVD drives: found through sysfs, reached with SG_IO on /dev/srN.
#pragma once

#include <string>

#include "platform/ScsiDevice.h"
#include "platform/linux/Sysfs.h"

namespace velkor {

class LinuxDriveBus final : public DriveBus {
public:
    // Tests point both roots into a temporary folder.
    explicit LinuxDriveBus(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");

    std::vector<std::string> ListCdRoots() override;
    std::unique_ptr<ScsiDevice> Open(const std::string& root, int* errorOut) override;
    std::optional<ScsiAddress> QueryAddress(const std::string& root) override;
    std::array<uint8_t, 40> QueryStorageDescriptor(const std::string& root) override;
    bool IsMachine() const override { return true; }

private:
    std::string BlockEntry(const std::string& root) const;  // <sysfs>/class/block/srN

    std::string sysfsRoot_;
    std::string devRoot_;
};

// The bus type, in the Windows numbering, of the device at devicePath, a resolved sysfs path
// below sysfsRoot (such as .../usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0).
uint32_t BusTypeFromSysfsPath(const std::string& devicePath, const std::string& sysfsRoot);

}  // namespace velkor

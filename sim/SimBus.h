// A machine of simulated drives: each at a chosen root path and SCSI address, on a chosen bus.
// Installed with InstallDriveBus, it stands in for the machine's drives.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScsiDevice.h"
#include "sim/SimDrive.h"

namespace velkor {

struct SimSlot {
    std::string Root;                     // device path, such as "/dev/sr0"
    std::optional<ScsiAddress> Address;   // empty: the address cannot be read
    uint32_t BusType = bus_type::Atapi;
    int OpenError = 0;                    // errno that opening gives; 0 opens
    std::shared_ptr<SimDrive> Drive;
};

class SimBus final : public DriveBus {
public:
    // Adds a drive on busType (the model's bus when not given); slots are listed in the order
    // they were added.
    std::shared_ptr<SimDrive> AddDrive(const std::string& root, std::optional<ScsiAddress> address,
                                       DriveModel model = {}, std::optional<uint32_t> busType = std::nullopt);
    // Makes opening root fail with error (0 lets it open again).
    void SetOpenError(const std::string& root, int error);
    std::vector<SimSlot> Slots() const;
    std::shared_ptr<SimDrive> DriveAt(const std::string& root) const;

    std::vector<std::string> ListCdRoots() override;
    std::unique_ptr<ScsiDevice> Open(const std::string& root, int* errorOut) override;
    std::optional<ScsiAddress> QueryAddress(const std::string& root) override;
    std::array<uint8_t, 40> QueryStorageDescriptor(const std::string& root) override;

private:
    const SimSlot* Find(const std::string& root) const;

    mutable std::mutex mutex_;
    std::vector<SimSlot> slots_;
};

}  // namespace velkor

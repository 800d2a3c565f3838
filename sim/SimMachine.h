// A simulated machine for the life of the object: a virtual clock as the process clock and a
// bus of simulated drives as the machine's drives. Tests build one, add drives, then build the
// drive object.
#pragma once

#include <memory>

#include "platform/Clock.h"
#include "sim/SimBus.h"

namespace velkor {

class SimMachine {
public:
    SimMachine() : scope_(clock_), bus_(std::make_shared<SimBus>()) { InstallDriveBus(bus_); }
    ~SimMachine() { InstallDriveBus(nullptr); }
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    VirtualClock& Clock() { return clock_; }
    SimBus& Bus() { return *bus_; }
    // A CD/DVD drive with a disc at root and address (host, channel, id, lun).
    std::shared_ptr<SimDrive> AddDrive(const std::string& root, std::optional<ScsiAddress> address,
                                       DriveModel model = {}) {
        auto drive = bus_->AddDrive(root, address, std::move(model));
        drive->SetMediumPresent(true);
        return drive;
    }

    // The same drive with a disc (or an empty or open tray) loaded.
    std::shared_ptr<SimDrive> AddDrive(const std::string& root, std::optional<ScsiAddress> address,
                                       DriveModel model, DiscModel disc) {
        auto drive = bus_->AddDrive(root, address, std::move(model));
        drive->LoadDisc(std::move(disc));
        return drive;
    }

private:
    VirtualClock clock_;
    ScopedClock scope_;
    std::shared_ptr<SimBus> bus_;
};

}  // namespace velkor

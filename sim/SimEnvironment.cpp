#include "sim/SimEnvironment.h"

#include <cstdlib>

#include "sim/models/Profiles.h"

namespace velkor {

SimulationSetup InstallSimulation(const std::string& spec) {
    SimulationSetup setup;
    if (spec.empty()) return setup;
    auto drives = ParseSimulateSpec(spec);
    if (!drives) {
        setup.Error = "VELKOR_SIMULATE names an unknown drive or disc, or a DVD in a CD drive: \"" + spec + "\"";
        return setup;
    }
    auto bus = std::make_shared<SimBus>();
    int index = 0;
    for (SimulatedDrive& d : *drives) {
        auto drive = bus->AddDrive("/dev/sr" + std::to_string(index), ScsiAddress{index, 0, 0, 0}, std::move(d.Drive));
        drive->LoadDisc(std::move(d.Disc));
        ++index;
    }
    InstallDriveBus(bus);
    setup.Bus = std::move(bus);
    return setup;
}

SimulationSetup InstallSimulationFromEnvironment() {
    const char* value = std::getenv("VELKOR_SIMULATE");
    return InstallSimulation(value ? value : "");
}

}  // namespace velkor

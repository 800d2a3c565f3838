#include "sim/SimEnvironment.h"

#include <cstdlib>

#include "sim/models/Profiles.h"

namespace velkor {

namespace {

// The program reads no drive's log: it keeps only the last commands, enough to look at in a
// debugger, whether a scan runs for an hour or polls a drive that stopped.
constexpr std::size_t kProgramLogCommands = 1000;

}  // namespace

SimulationSetup InstallSimulation(const std::string& spec) {
    SimulationSetup setup;
    if (spec.empty()) return setup;
    if (spec == "none") {
        // A machine without drives: an empty bus, never the machine's own drives.
        setup.Bus = std::make_shared<SimBus>();
        InstallDriveBus(setup.Bus);
        return setup;
    }
    std::string why;
    auto drives = ParseSimulateSpec(spec, &why);
    if (!drives) {
        setup.Error = "VELKOR_SIMULATE: " + why;
        return setup;
    }
    auto bus = std::make_shared<SimBus>();
    int index = 0;
    for (SimulatedDrive& d : *drives) {
        auto drive = bus->AddDrive("/dev/sr" + std::to_string(index), ScsiAddress{index, 0, 0, 0}, std::move(d.Drive));
        drive->LoadDisc(std::move(d.Disc));
        drive->LimitLog(kProgramLogCommands);
        ++index;
    }
    InstallDriveBus(bus);
    setup.Bus = std::move(bus);
    return setup;
}

SimulationSetup InstallSimulationFromEnvironment() {
    const char* value = std::getenv("VELKOR_SIMULATE");
    if (!value) return {};
    if (*value == '\0') return {nullptr, "VELKOR_SIMULATE is set but empty: name the simulated drives or unset it"};
    return InstallSimulation(value);
}

}  // namespace velkor

// Simulated drives for the whole program: when VELKOR_SIMULATE names drive and disc profiles
// (sim/models/Profiles.h), a bus of those drives stands in for the machine's, for both
// transports. The drives sit at /dev/sr0, /dev/sr1, ... on host adapters 0, 1, ...
#pragma once

#include <memory>
#include <string>

#include "sim/SimBus.h"

namespace velkor {

struct SimulationSetup {
    std::shared_ptr<SimBus> Bus;  // installed as the drive bus; null when nothing was installed
    std::string Error;            // why a set value could not be used
};

// The drives keep a bounded command log (a test that reads the log builds its own drives).
// Reads VELKOR_SIMULATE; unset installs nothing. A value that is set but empty or names an
// unknown profile installs nothing either and says so in Error: the program then stops rather
// than fall back to the machine's drives. "none" is a machine without drives.
SimulationSetup InstallSimulationFromEnvironment();

// The same for a given value.
SimulationSetup InstallSimulation(const std::string& spec);

}  // namespace velkor

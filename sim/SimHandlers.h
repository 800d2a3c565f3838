// The command handlers of the simulated drive, one installer per concern. The SimDrive
// constructor calls each of them.
#pragma once

namespace velkor {

class SimDrive;

// TEST UNIT READY, INQUIRY, REQUEST SENSE.
void InstallCoreHandlers(SimDrive& drive);

}  // namespace velkor

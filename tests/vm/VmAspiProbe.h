// Drive discovery straight through the ASPI manager library, as a Win32 ASPI client does
// it: support info, a host-adapter inquiry per adapter, a device-type request per target
// and LUN.
#pragma once

#include <string>
#include <vector>

namespace velkor::vm {

struct AspiDrive {
    int Host = 0;
    int Target = 0;
    int Lun = 0;
};

struct AspiProbe {
    std::string Error;  // empty when the library loaded and answered
    int HostCount = 0;
    std::vector<AspiDrive> CdDrives;  // device type 5
};

AspiProbe ProbeAspi(const std::string& libraryPath);

}  // namespace velkor::vm

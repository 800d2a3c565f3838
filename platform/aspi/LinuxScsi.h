// The machine's SCSI devices as the ASPI manager sees them: found through sysfs, reached
// with SG_IO on their generic node (/dev/sgN), or on their block node (/dev/srN) when the
// sg driver is not loaded or its node may not be opened (it usually belongs to root, the
// block node to the group cdrom).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/aspi/wnaspi32.h"
#include "platform/linux/SgIo.h"

namespace velkor::aspi {

struct SysfsDevice {
    int Host = 0;
    int Channel = 0;
    int Id = 0;
    int Lun = 0;
    int Type = -1;          // SCSI peripheral device type
    std::string SgNode;     // /dev/sgN; empty when none is known
    std::string BlockNode;  // /dev/srN; empty when none is known

    // The nodes to try, in order.
    std::vector<std::string> Nodes() const;
};

// Every SCSI device under <sysRoot>/class/scsi_device, in name order.
std::vector<SysfsDevice> ScanSysfsDevices(const std::string& sysRoot, const std::string& devRoot);
// Highest host number under <sysRoot>/class/scsi_host (or of a device), -1 when none.
int HighestSysfsHost(const std::string& sysRoot, const std::vector<SysfsDevice>& devices);

// What the manager can address: channel 0 only (an ASPI address has no channel), and the
// byte-sized host, id and LUN; the rest is left out.
bool Addressable(const SysfsDevice& device);

// A backend command as SG_IO takes it. Unlike the pass-through seam's 12-byte block, an
// execute request carries its own block length (up to 16) and a time-out in milliseconds.
SgIoCommand SgIoCommandFor(const VelkorAspiCommand& command);

}  // namespace velkor::aspi

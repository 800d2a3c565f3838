// The one exchange with the kernel's SG_IO request: filling it, sending it on an open node and
// reading its outcome. The pass-through seam (LinuxScsiDevice) and the ASPI library both send
// their commands here. Filling and reading are pure functions, tested without a device.
#pragma once

#include <scsi/sg.h>

#include <cstdint>

#include "platform/ScsiDevice.h"

namespace velkor {

// Linux host and driver status bytes the outcome tells apart.
namespace sg_status {
constexpr uint8_t HostOk = 0x00;
constexpr uint8_t HostTimeOut = 0x03;  // DID_TIME_OUT
constexpr uint8_t DriverMask = 0x0F;
constexpr uint8_t DriverTimeOut = 0x06;  // DRIVER_TIMEOUT
constexpr uint8_t DriverSense = 0x08;    // DRIVER_SENSE: sense data was returned
}  // namespace sg_status

// One command as SG_IO takes it. Cdb, Data and the sense buffer must outlive the request.
struct SgIoCommand {
    const uint8_t* Cdb = nullptr;
    uint8_t CdbLength = 0;
    DataDirection Direction = DataDirection::None;
    uint8_t* Data = nullptr;
    uint32_t Length = 0;
    uint32_t TimeoutMs = 0;
};

// The pass-through seam's request: its 12-byte block, the time-out in milliseconds.
SgIoCommand SgIoCommandFor(const ScsiRequest& request);

// Fills header: no data buffer for no data or length 0; sense points at senseCapacity bytes.
void FillSgIoHeader(const SgIoCommand& command, sg_io_hdr_t& header, uint8_t* sense,
                    uint8_t senseCapacity);

// The outcome of a finished SG_IO request whose sense buffer is sense.
ScsiOutcome ReadSgIoOutcome(const sg_io_hdr_t& header, const uint8_t* sense);

// The outcome of an SG_IO call that failed with errno error.
ScsiOutcome SgIoCallFailed(int error);

// Sends command on the open node fd and waits for it. EACCES/EPERM (no right to send this
// command) and every other failed call come back as the errno, never as a completed command.
ScsiOutcome RunSgIo(int fd, const SgIoCommand& command);

}  // namespace velkor

// Marshalling between the pass-through seam and the kernel's SG_IO request. Pure functions, so
// that the translation is tested without a device.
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

// Fills header for request: a 12-byte block, the data buffer (none for no data or length 0),
// the sense buffer and the time-out in milliseconds. header points into request and sense,
// which must outlive its use.
void FillSgIoHeader(const ScsiRequest& request, sg_io_hdr_t& header, uint8_t* sense,
                    uint8_t senseCapacity);

// The outcome of a finished SG_IO request whose sense buffer is sense.
ScsiOutcome ReadSgIoOutcome(const sg_io_hdr_t& header, const uint8_t* sense);

// The outcome of an SG_IO call that failed with errno error.
ScsiOutcome SgIoCallFailed(int error);

}  // namespace velkor

/*
 * Turns pass-through requests into SG_IO headers, runs the ioctl and reads the filled header back
 * as a ScsiOutcome. RunSgIo orders the steps: it fills the header with a sense buffer on its
 * stack, sends it, then reads it. A failed ioctl skips the reading and reports only its errno.
 */
#include "platform/linux/SgIo.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace velkor {

SgIoCommand SgIoCommandFor(const ScsiRequest& request) {
    SgIoCommand command;
    command.Cdb = request.Cdb.data();
    command.CdbLength = static_cast<uint8_t>(request.Cdb.size());
    command.Direction = request.Direction;
    command.Data = request.Data;
    command.Length = request.Length;
    // Widening before the multiply avoids wrap-around, and the result saturates at the 32-bit
    // maximum: 5000000 seconds becomes 4294967295 ms.
    const uint64_t ms = static_cast<uint64_t>(request.TimeoutSeconds) * 1000u;
    command.TimeoutMs = static_cast<uint32_t>(std::min<uint64_t>(ms, std::numeric_limits<uint32_t>::max()));
    return command;
}

void FillSgIoHeader(const SgIoCommand& command, sg_io_hdr_t& header, uint8_t* sense,
                    uint8_t senseCapacity) {
    // Zeroing leaves every header field not set below, such as iovec_count and flags, at 0.
    std::memset(&header, 0, sizeof header);
    // SG_IO requires 'S' as the interface id.
    header.interface_id = 'S';
    header.cmd_len = command.CdbLength;
    header.cmdp = const_cast<unsigned char*>(command.Cdb);
    header.mx_sb_len = senseCapacity;
    header.sbp = sense;
    // A data direction with a null buffer or a zero length is sent as no transfer at all.
    const bool hasData =
        command.Direction != DataDirection::None && command.Length > 0 && command.Data != nullptr;
    if (hasData) {
        header.dxfer_direction = command.Direction == DataDirection::In ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
        header.dxfer_len = command.Length;
        header.dxferp = command.Data;
    } else {
        header.dxfer_direction = SG_DXFER_NONE;
    }
    header.timeout = command.TimeoutMs;
}

ScsiOutcome ReadSgIoOutcome(const sg_io_hdr_t& header, const uint8_t* sense) {
    ScsiOutcome outcome;
    outcome.Status = header.status;
    outcome.HostStatus = static_cast<uint8_t>(header.host_status);
    outcome.DriverStatus = static_cast<uint8_t>(header.driver_status);
    // Only the low four bits are compared with the driver codes.
    const uint8_t driver = outcome.DriverStatus & sg_status::DriverMask;
    outcome.TimedOut = outcome.HostStatus == sg_status::HostTimeOut || driver == sg_status::DriverTimeOut;
    // A command that ended in CHECK CONDITION still counts as completed: DRIVER_SENSE only says
    // that sense data came back.
    outcome.Completed = !outcome.TimedOut && outcome.HostStatus == sg_status::HostOk &&
                        (driver == 0 || driver == sg_status::DriverSense);
    if (sense) {
        // Copies no more than the driver wrote, the capacity it was given and the outcome's own
        // array.
        const std::size_t n = std::min<std::size_t>(
            {header.sb_len_wr, header.mx_sb_len, outcome.Sense.size()});
        std::copy_n(sense, n, outcome.Sense.begin());
        outcome.SenseLength = static_cast<uint8_t>(n);
    }
    // The residue comes from the driver: never trust it to lie within the request (a
    // negative one would claim more than the buffer holds).
    if (header.dxfer_direction != SG_DXFER_NONE) {
        // A length of 2048 with resid 512 gives 1536. A resid of -100 would give 2148, which the
        // clamp cuts to 2048.
        const int64_t moved = static_cast<int64_t>(header.dxfer_len) - header.resid;
        outcome.Transferred = static_cast<uint32_t>(std::clamp<int64_t>(moved, 0, header.dxfer_len));
    }
    return outcome;
}

ScsiOutcome RunSgIo(int fd, const SgIoCommand& command) {
    sg_io_hdr_t header;
    uint8_t sense[32] = {};
    FillSgIoHeader(command, header, sense, sizeof sense);
    // When the call fails, the header's outputs are not read.
    if (::ioctl(fd, SG_IO, &header) < 0) return SgIoCallFailed(errno);
    return ReadSgIoOutcome(header, sense);
}

ScsiOutcome SgIoCallFailed(int error) {
    ScsiOutcome outcome;
    outcome.PlatformError = error;
    // An ETIMEDOUT from the call itself is also reported as a time-out.
    outcome.TimedOut = error == ETIMEDOUT;
    return outcome;
}

}  // namespace velkor

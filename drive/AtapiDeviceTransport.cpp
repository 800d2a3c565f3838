// Sending one command block to the current drive, the command log and the time-out.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "drive/AtapiDevice.h"
#include "drive/SenseDecode.h"

namespace velkor {

namespace {

uint32_t WholeSeconds(float seconds) {
    if (!(seconds > 0.0f)) return 0;  // also NaN
    if (seconds >= static_cast<float>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(seconds);
}

}  // namespace

bool AtapiDevice::NoDriveOpen() const {
    if (OsInfo.IsNT() && !UseAspi) return DeviceHandle == nullptr;
    return HostAdapter == -1 || Target == -1;
}

bool AtapiDevice::ExecuteCommand(const Cdb12& cdb, TransferDirection direction, uint32_t length) {
    // No drive: refused without touching the last-command record.
    if (NoDriveOpen()) {
        if (ThrowOnError) throw ErrCodeException(device_error::TransportFailed);
        return false;
    }
    // A length beyond the buffer in use would let the drive write past it (or send what lies
    // beyond it): the command is refused and nothing is sent.
    if (direction == TransferDirection::In && length > ReadLength)
        return FailCommand(cdb, CommandStatus::Failed, device_error::TransportFailed);
    if (direction == TransferDirection::Out && length > WriteLength)
        return FailCommand(cdb, CommandStatus::Failed, device_error::TransportFailed);
    // The part of the read buffer the answer goes to starts out cleared, so that bytes a short
    // answer leaves untouched never show what an earlier command left there.
    if (direction == TransferDirection::In && length > 0) std::memset(ReadBuf.get(), 0, length);

    if (OsInfo.IsNT() && !UseAspi) return ExecuteSpti(cdb, direction, length);
    return ExecuteAspi(cdb, direction, length);
}

bool AtapiDevice::ExecuteSpti(const Cdb12& cdb, TransferDirection direction, uint32_t length) {
    PassThrough = ScsiRequest{};
    PassThrough.Cdb = cdb;
    if (direction != TransferDirection::None && length > 0) {
        PassThrough.Direction = direction == TransferDirection::Out ? DataDirection::Out : DataDirection::In;
        PassThrough.Data = direction == TransferDirection::Out ? WriteBuf.get() : ReadBuf.get();
        PassThrough.Length = length;
    }
    PassThrough.TimeoutSeconds = WholeSeconds(Timeout);
    LastCommand.TimedOut = 0;

    CommandTimer.Start(true);
    const ScsiOutcome outcome = DeviceHandle->Execute(PassThrough);
    CommandTimer.Stop();

    LastCommand.Cdb = cdb;
    LastCommand.Seconds = static_cast<double>(CommandTimer.Total());
    LastCommand.Transferred = std::min(outcome.Transferred, PassThrough.Length);
    const SenseCodes sense =
        DecodeSense(outcome.Sense.data(), std::min<std::size_t>(outcome.SenseLength, outcome.Sense.size()));
    LastCommand.SenseKey = sense.Key;
    LastCommand.Asc = sense.Asc;
    LastCommand.Ascq = sense.Ascq;

    if (outcome.Completed && outcome.Status == scsi_status::Good && sense.Key == 0) {
        LastCommand.Status = CommandStatus::Good;
        LogCommand();
        return true;
    }

    LastCommand.Transferred = 0;
    DeviceErrorCode code = device_error::TransportFailed;
    if (!outcome.Completed) {
        if (outcome.TimedOut) {
            LastError = kTimeoutError;
            LastCommand.TimedOut = 1;
            code = device_error::TimedOut;
        } else {
            // A host or driver failure without an errno still must not read as "no error".
            LastError = outcome.PlatformError ? static_cast<uint32_t>(outcome.PlatformError) : EIO;
        }
        LastCommand.Status = CommandStatus::Failed;
    } else {
        LastError = 0;  // the drive answered; the failure is its status
        if (sense.Key != 0) {
            LastCommand.Status = CommandStatus::CheckCondition;
            code = sense.Key;
        } else if (outcome.Status == scsi_status::CheckCondition) {
            // CHECK CONDITION without usable sense is still a failed command.
            LastCommand.Status = CommandStatus::CheckCondition;
            code = device_error::NoSenseAfterRetries;
        } else {
            LastCommand.Status = CommandStatus::Failed;
            if (outcome.Status == scsi_status::Busy)
                code = device_error::BusyAfterRetries;
            else if (outcome.Status == scsi_status::ReservationConflict)
                code = device_error::ReservationConflict;
        }
    }
    LogCommand();
    if (ThrowOnError) throw ErrCodeException(code);
    return false;
}

bool AtapiDevice::FailCommand(const Cdb12& cdb, CommandStatus status, DeviceErrorCode code) {
    LastCommand = CommandRecord{};
    LastCommand.Status = status;
    LastCommand.Cdb = cdb;
    LogCommand();
    if (ThrowOnError) throw ErrCodeException(code);
    return false;
}

void AtapiDevice::LogCommand() {
    if (!LogEnabled) return;
    if (CommandLog.size() > LogLimit) CommandLog.pop_front();
    CommandLog.push_back(LastCommand);
}

void AtapiDevice::SetTimeout(float seconds) {
    Timeout = seconds;
    if (!OsInfo.IsNT() || UseAspi) SendAspiTimeout(seconds);
}

}  // namespace velkor

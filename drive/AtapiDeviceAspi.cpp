// The ASPI manager side of the drive object: loading the manager library, finding the drives
// through it, sending commands with its retry rules, and its time-out.
#include <dlfcn.h>

#include <cstring>

#include "drive/AspiLibrary.h"
#include "drive/AspiRequest.h"
#include "drive/AtapiDevice.h"
#include "drive/SenseDecode.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace velkor {

namespace {

// CHECK CONDITION without a sense key is retried up to 5 times, 10 ms apart; a busy target is
// retried up to 5 times, 1 s apart.
constexpr int kMaxCheckRetries = 5;  // CHECK CONDITION without a sense key
constexpr int kMaxBusyRetries = 5;
constexpr double kCheckRetryPauseMs = 10;
constexpr double kBusyRetryPauseMs = 1000;

// Each adapter is probed at 16 targets × 8 LUNs, and only units that report device type 5 are
// listed.
constexpr int kScanTargets = 16;
constexpr int kScanLuns = 8;
constexpr uint8_t kCdDvdDevice = 5;

// The support status is bits 8-15 of the support info, e.g. 0x0302 gives 03h; the low byte is
// dropped.
uint8_t SupportStatus(uint32_t info) { return static_cast<uint8_t>((info >> 8) & 0xFF); }

// Any status without its own text gets the generic initialization message.
void ShowSupportStatusBox(uint8_t status) {
    const char* text = "Error initializing ASPI.";
    switch (status) {
    case SS_OLD_MANAGER: text = "Old ASPI manager."; break;
    case SS_ILLEGAL_MODE: text = "ASPI for Windows does not support real mode."; break;
    case SS_NO_ASPI: text = "Could not find the ASPI manager."; break;
    default: break;
    }
    ShowMessageBox(text, "GetASPISupportInfo:", MessageBoxIcon::Error);
}

// The failure code a host-adapter status raises in throw mode; 0 when it raises none.
DeviceErrorCode HaStatCode(uint8_t haStat) {
    // Both adapter time-out statuses raise the same TimedOut code.
    switch (haStat) {
    case HASTAT_TIMEOUT:
    case HASTAT_COMMAND_TIMEOUT: return device_error::TimedOut;
    case HASTAT_MESSAGE_REJECT: return device_error::MessageReject;
    case HASTAT_BUS_RESET: return device_error::BusReset;
    case HASTAT_PARITY_ERROR: return device_error::ParityError;
    case HASTAT_REQUEST_SENSE_FAILED: return device_error::RequestSenseFailed;
    case HASTAT_SEL_TO: return device_error::SelectionTimeout;
    case HASTAT_DO_DU: return device_error::DataOverUnderrun;
    case HASTAT_BUS_FREE: return device_error::UnexpectedBusFree;
    case HASTAT_PHASE_ERR: return device_error::PhaseError;
    default: return 0;
    }
}

// seconds * 2, truncated, within what the request's 32-bit field holds.
uint32_t HalfSeconds(float seconds) {
    // Example: 1.5 s gives 3 and the default 108000 s gives 216000. Zero, negative values and NaN
    // give 0, because NaN fails every comparison. Values at or above the field's limit are capped
    // at UINT32_MAX so that the conversion never overflows.
    const double half = static_cast<double>(seconds) * 2.0;
    if (!(half > 0)) return 0;  // also NaN
    if (half >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(half);
}

}  // namespace

void LibraryCloser::operator()(void* handle) const {
    if (handle) dlclose(handle);
}

// The local handle closes the library when the function returns, so the entry points are only
// checked for presence, never kept. Both must resolve and the support status must be complete.
bool AtapiDevice::IsASPIAvailable() {
    LibraryHandle library(OpenAspiLibrary());
    if (!library) return false;
    auto info = reinterpret_cast<GetASPI32SupportInfoFn>(dlsym(library.get(), "GetASPI32SupportInfo"));
    auto send = reinterpret_cast<SendASPI32CommandFn>(dlsym(library.get(), "SendASPI32Command"));
    if (!info || !send) return false;
    return SupportStatus(info()) == SS_COMP;
}

// Unloading first means a repeated call drops the earlier library and its entry points before a
// new load. Each failure after opening unloads again before the message box, so no half-resolved
// pointers remain.
bool AtapiDevice::LoadASPI() {
    UnloadASPI();
    AspiModule.reset(OpenAspiLibrary());
    if (!AspiModule) {
        ShowMessageBox("LoadLibrary:\nWNASPI32.DLL not found.", "Error FS 002", MessageBoxIcon::Error);
        return false;
    }
    GetSupportInfoEntry =
        reinterpret_cast<GetASPI32SupportInfoFn>(dlsym(AspiModule.get(), "GetASPI32SupportInfo"));
    if (!GetSupportInfoEntry) {
        UnloadASPI();
        ShowMessageBox("GetProcAddress:\nGetASPI32SupportInfo not fount.", "Error FS 003",
                       MessageBoxIcon::Error);
        return false;
    }
    SendCommandEntry = reinterpret_cast<SendASPI32CommandFn>(dlsym(AspiModule.get(), "SendASPI32Command"));
    if (!SendCommandEntry) {
        UnloadASPI();
        ShowMessageBox("GetProcAddress:\npfnSendASPI32Command not found.", "Error FS 004",
                       MessageBoxIcon::Error);
        return false;
    }
    // This entry point is optional: when it is missing, loading still succeeds and AspiLastError
    // gives 0.
    LastErrorEntry = reinterpret_cast<VelkorAspiLastErrorFn>(dlsym(AspiModule.get(), "VelkorAspiLastError"));
    const uint8_t status = SupportStatus(GetSupportInfoEntry());
    if (status == SS_COMP) return true;
    ShowSupportStatusBox(status);
    UnloadASPI();
    return false;
}

void AtapiDevice::UnloadASPI() {
    // The entry points go first: they point into the library.
    GetSupportInfoEntry = nullptr;
    SendCommandEntry = nullptr;
    LastErrorEntry = nullptr;
    AspiModule.reset();
}

// The first inquiry on adapter 0 only supplies the adapter count. A failed inquiry on any adapter
// ends the whole scan but keeps entries already filled. DriveCount is not set here.
void AtapiDevice::ScanASPI() {
    // No manager loaded (it failed at construction): no drives rather than a call into nothing.
    if (!SendCommandEntry) return;

    SRB_HAInquiry inquiry{};
    inquiry.SRB_Cmd = SC_HA_INQUIRY;
    inquiry.SRB_HaId = 0;
    SendCommandEntry(&inquiry);
    if (inquiry.SRB_Status != SS_COMP) return;
    const int adapters = inquiry.HA_Count;

    int next = 0;
    for (int ha = 0; ha < adapters; ++ha) {
        SRB_HAInquiry adapter{};
        adapter.SRB_Cmd = SC_HA_INQUIRY;
        adapter.SRB_HaId = static_cast<uint8_t>(ha);
        SendCommandEntry(&adapter);
        if (adapter.SRB_Status != SS_COMP) return;
        for (int target = 0; target < kScanTargets; ++target) {
            for (int lun = 0; lun < kScanLuns; ++lun) {
                // next is the number of entries filled so far; the check comes before each probe,
                // so at most 16 units are queried after the table fills.
                if (next >= kMaxDrives) return;  // the table is full: the rest is ignored
                SRB_GDEVBlock device{};
                device.SRB_Cmd = SC_GET_DEV_TYPE;
                device.SRB_HaId = static_cast<uint8_t>(ha);
                device.SRB_Target = static_cast<uint8_t>(target);
                device.SRB_Lun = static_cast<uint8_t>(lun);
                SendCommandEntry(&device);
                if (device.SRB_Status != SS_COMP) {
                    // A drive the user may not open is not listed; keep why for the windows.
                    if (const uint32_t error = AspiLastError()) LastError = error;
                    continue;
                }
                if (device.SRB_DeviceType != kCdDvdDevice) continue;
                DriveEntry& entry = Drives[next++];
                entry.Present = 1;
                entry.HostAdapter = static_cast<int16_t>(ha);
                entry.Target = static_cast<int16_t>(target);
                entry.Lun = static_cast<int16_t>(lun);
                // Units found through the manager always use path 0.
                entry.PathId = 0;
            }
        }
    }
}

bool AtapiDevice::ExecuteAspi(const Cdb12& cdb, TransferDirection direction, uint32_t length) {
    int checkRetries = 0;
    int busyRetries = 0;
    for (;;) {
        // Without a selected address the command fails without a record or log entry, unlike the
        // FailCommand path below.
        if (HostAdapter == -1 || Target == -1) {
            if (ThrowOnError) throw ErrCodeException(device_error::TransportFailed);
            return false;
        }
        // The manager did not load: the command fails instead of calling into nothing.
        if (!SendCommandEntry) return FailCommand(cdb, CommandStatus::Failed, device_error::TransportFailed);

        // Zeroing clears the previous request's status, sense and buffer pointer, so a command
        // with no data or zero length is sent with a null buffer.
        ExecSrb = SRB_ExecSCSICmd{};
        ExecSrb.SRB_Cmd = SC_EXEC_SCSI_CMD;
        ExecSrb.SRB_HaId = static_cast<uint8_t>(HostAdapter);
        ExecSrb.SRB_Flags = direction == TransferDirection::In    ? SRB_DIR_IN
                            : direction == TransferDirection::Out ? SRB_DIR_OUT
                                                                  : 0;
        ExecSrb.SRB_Target = static_cast<uint8_t>(Target);
        ExecSrb.SRB_Lun = static_cast<uint8_t>(Lun);
        ExecSrb.SRB_BufLen = length;
        if (length > 0 && direction != TransferDirection::None)
            ExecSrb.SRB_BufPointer = direction == TransferDirection::Out ? WriteBuf.get() : ReadBuf.get();
        // 14 sense bytes are asked for; the CDB length is always 12 because Cdb12 is copied whole.
        ExecSrb.SRB_SenseLen = 14;
        ExecSrb.SRB_CDBLen = 12;
        std::memcpy(ExecSrb.CDBByte, cdb.data(), cdb.size());

        // The timer covers only the send and the wait, not building the request.
        CommandTimer.Start(true);
        const bool finished = SendAspiRequest(SendCommandEntry, ExecSrb, Timeout);
        CommandTimer.Stop();

        LastCommand.Cdb = cdb;
        LastCommand.Seconds = static_cast<double>(CommandTimer.Total());
        // Sense is decoded even on failure; the command counts as timed out when the wait gave up
        // or the adapter reported a time-out.
        LastCommand.TimedOut =
            !finished || ExecSrb.SRB_HaStat == HASTAT_TIMEOUT || ExecSrb.SRB_HaStat == HASTAT_COMMAND_TIMEOUT;
        const SenseCodes sense = DecodeSense(ExecSrb.SenseArea, ExecSrb.SRB_SenseLen);
        LastCommand.SenseKey = sense.Key;
        LastCommand.Asc = sense.Asc;
        LastCommand.Ascq = sense.Ascq;

        if (!finished) {
            // Nothing came back within the time-out: a failed, timed-out command.
            LastError = kTimeoutError;
            LastCommand.Transferred = 0;
            LastCommand.Status = CommandStatus::Failed;
            LogCommand();
            if (ThrowOnError) throw ErrCodeException(device_error::TimedOut);
            return false;
        }
        if (ExecSrb.SRB_Status == SS_COMP) {
            // The length asked is recorded as transferred, not what the drive actually moved.
            LastCommand.Transferred = length;
            LastCommand.Status = CommandStatus::Good;
            LogCommand();
            return true;
        }

        LastCommand.Transferred = 0;
        // As on the pass-through path: the errno when the request failed short of the drive
        // (EACCES, EPERM...), 0 when the drive answered.
        LastError = AspiLastError();
        // A CHECK CONDITION that carries a sense key ends at once, and its sense key becomes the
        // thrown code. Without a key the request is sent up to 6 times in all, and every attempt
        // is logged.
        if (ExecSrb.SRB_TargStat == STATUS_CHKCOND) {
            LastCommand.Status = CommandStatus::CheckCondition;
            LogCommand();
            if (sense.Key != 0) {
                if (ThrowOnError) throw ErrCodeException(sense.Key);
                return false;
            }
            if (checkRetries < kMaxCheckRetries) {
                ++checkRetries;
                CurrentClock().SleepMs(kCheckRetryPauseMs);
                continue;
            }
            if (ThrowOnError) throw ErrCodeException(device_error::NoSenseAfterRetries);
            return false;
        }

        LastCommand.Status = CommandStatus::Failed;
        LogCommand();
        // In throw mode a listed adapter status is raised before the busy check, so a busy target
        // with such a status gets no retry.
        if (ThrowOnError) {
            if (const DeviceErrorCode code = HaStatCode(ExecSrb.SRB_HaStat)) throw ErrCodeException(code);
        }
        // Busy is sent up to 6 times with 1 s pauses: about 5 s of waiting on top of the command
        // times.
        if (ExecSrb.SRB_TargStat == STATUS_BUSY) {
            if (busyRetries < kMaxBusyRetries) {
                ++busyRetries;
                CurrentClock().SleepMs(kBusyRetryPauseMs);
                continue;
            }
            if (ThrowOnError) throw ErrCodeException(device_error::BusyAfterRetries);
            return false;
        }
        // Only throw mode distinguishes a reservation conflict from other failures; otherwise both
        // simply give false.
        if (ThrowOnError) {
            throw ErrCodeException(ExecSrb.SRB_TargStat == STATUS_RESCONF ? device_error::ReservationConflict
                                                                          : device_error::TransportFailed);
        }
        return false;
    }
}

uint32_t AtapiDevice::AspiLastError() const {
    // Without the optional entry point no errno can be had, so 0.
    return LastErrorEntry ? static_cast<uint32_t>(LastErrorEntry()) : 0;
}

// Sets the time-out for every adapter, target and LUN at once; the value goes in half-seconds,
// e.g. 60 s is sent as 120. Without a loaded manager nothing is sent.
void AtapiDevice::SendAspiTimeout(float seconds) {
    if (!SendCommandEntry) return;
    SRB_GetSetTimeouts request{};
    request.SRB_Cmd = SC_GETSET_TIMEOUTS;
    request.SRB_HaId = ASPI_ALL;
    request.SRB_Flags = SRB_DIR_OUT;
    request.SRB_Target = ASPI_ALL;
    request.SRB_Lun = ASPI_ALL;
    request.SRB_Timeout = HalfSeconds(seconds);
    SendCommandEntry(&request);  // its status is not used
}

}  // namespace velkor

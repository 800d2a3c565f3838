/*
 * Takes ASPI request blocks through the exported C entry points and sends each, by its command
 * code, to a handler on the single manager. Each handler writes its results into the block and
 * stores SRB_Status last. The manager's mutex guards the backend, the remembered host count and
 * the time-out table. Handlers copy the backend under the lock and call it with the lock released.
 * Execute looks up the address's time-out, checks that the device exists, runs the command on the
 * backend and turns the pass-through result into status, host-adapter and target fields through
 * MapResult. The last backend error is kept per thread.
 */
#include "platform/aspi/AspiManager.h"

#include <algorithm>
#include <cstring>

// Gives the C entry points at the end C linkage and default visibility, so they can be found by
// their plain names.
#define VELKOR_ASPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace velkor::aspi {

namespace {

// Linux host and driver codes the mapping tells apart.
constexpr uint8_t kDidNoConnect = 0x01;
constexpr uint8_t kDidTimeOut = 0x03;
constexpr uint8_t kDidBadTarget = 0x04;
constexpr uint8_t kDidParity = 0x06;
constexpr uint8_t kDidReset = 0x08;
// Driver codes are compared only with the low four bits of DriverStatus, so they may share values
// with the DID codes above.
constexpr uint8_t kDriverTimeout = 0x06;
constexpr uint8_t kDriverSense = 0x08;

// The first argument is the pattern. In Set, the new request is the pattern over stored rules. In
// Get, stored rules are the patterns over the queried address.
bool Matches(uint8_t rule, uint8_t value) { return rule == ASPI_ALL || rule == value; }

// What VelkorAspiLastError reports: per thread, as each thread reads its own requests' errors.
thread_local int t_lastError = 0;

// The caller may be polling SRB_Status on another thread: every other field is written first.
void Finish(uint8_t* status, uint8_t value) { __atomic_store_n(status, value, __ATOMIC_RELEASE); }

}  // namespace

// DID_NO_CONNECT and DID_BAD_TARGET both report a selection time-out, the same status as an empty
// address.
uint8_t HostStatusToHaStat(uint8_t didCode) {
    switch (didCode) {
    case 0: return HASTAT_OK;
    case kDidNoConnect:
    case kDidBadTarget: return HASTAT_SEL_TO;
    case kDidTimeOut: return HASTAT_TIMEOUT;
    case kDidParity: return HASTAT_PARITY_ERROR;
    case kDidReset: return HASTAT_BUS_RESET;
    default: return HASTAT_OK;  // no ASPI counterpart: the error shows in SRB_Status only
    }
}

// Checks go in a fixed order: a time-out from any source, then any host error, then an unfinished
// run or a driver code other than none or sense, and only then the transfer size. Status stays
// SS_ERR unless the last branch sees STATUS_GOOD. Example: completed, host 0, driver sense, CHECK
// CONDITION gives SS_ERR with TargStat set and HaStat OK.
SrbOutcome MapResult(const VelkorAspiResult& r, uint32_t requested) {
    SrbOutcome out;
    // Only the low nibble holds the driver code; the higher bits are ignored.
    const uint8_t driver = r.DriverStatus & 0x0F;
    // A time-out reports HaStat only; TargStat keeps its default STATUS_GOOD.
    if (r.TimedOut || r.HostStatus == kDidTimeOut || driver == kDriverTimeout) {
        out.HaStat = HASTAT_TIMEOUT;
        return out;
    }
    if (r.HostStatus != 0) {
        out.HaStat = HostStatusToHaStat(r.HostStatus);
        out.TargStat = r.ScsiStatus;
        return out;
    }
    if (!r.Completed || (driver != 0 && driver != kDriverSense)) {
        out.TargStat = r.ScsiStatus;
        return out;
    }
    out.TargStat = r.ScsiStatus;
    if (r.Transferred > requested) {
        out.HaStat = HASTAT_DO_DU;  // the drive sent more than the buffer holds
        return out;
    }
    // A short transfer is no error: drives answer shorter than asked all the time.
    if (r.ScsiStatus == STATUS_GOOD) out.Status = SS_COMP;
    return out;
}

// Setting all three fields to ASPI_ALL resets the table: every rule goes and the value becomes the
// new default. Example: Set(0,ALL,ALL,20) then Set(0,3,ALL,10) keeps both rules, and a later
// Set(0,ALL,ALL,30) erases both because it covers them.
void TimeoutTable::Set(uint8_t ha, uint8_t target, uint8_t lun, uint32_t halfSeconds) {
    if (ha == ASPI_ALL && target == ASPI_ALL && lun == ASPI_ALL) {
        rules_.clear();
        default_ = halfSeconds;
        return;
    }
    // A new rule hides every older one it covers.
    std::erase_if(rules_, [&](const Rule& r) {
        return Matches(ha, r.Ha) && Matches(target, r.Target) && Matches(lun, r.Lun);
    });
    // Wider older rules stay. Get reaches them only for addresses the newer rule does not match.
    rules_.push_back({ha, target, lun, halfSeconds});
}

uint32_t TimeoutTable::Get(uint8_t ha, uint8_t target, uint8_t lun) const {
    // Newest first, so the latest matching rule wins. With the two rules above, Get(0,3,5) gives
    // 10, Get(0,4,5) gives 20 and Get(1,0,0) gives the default.
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
        if (Matches(it->Ha, ha) && Matches(it->Target, target) && Matches(it->Lun, lun))
            return it->HalfSeconds;
    }
    return default_;
}

// Example: 216000 half-seconds give 108000000 ms. Anything above 8589934 half-seconds would pass
// UINT32_MAX and is clamped to it.
uint32_t TimeoutTable::ToMilliseconds(uint32_t halfSeconds) {
    const uint64_t ms = uint64_t{halfSeconds} * 500;
    return static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX));
}

// Uses the machine's devices until a backend is attached.
Manager::Manager() : backend_(LinuxBackend()) {}

// A null backend brings back the Linux one. Dropping the remembered count makes the next device
// request ask the new backend.
void Manager::Attach(const VelkorAspiBackend* backend) {
    std::lock_guard lock(mutex_);
    backend_ = backend ? *backend : LinuxBackend();
    hostCount_ = -1;
}

// The backend may rescan the machine, so it is called without the mutex. The count is clamped to
// 0..255 because HA_Count holds one byte. A backend without HostCount has no adapters.
int Manager::HostCount() {
    VelkorAspiBackend b;
    {
        std::lock_guard lock(mutex_);
        b = backend_;
    }
    const int count = b.HostCount ? std::clamp(b.HostCount(b.Context), 0, 255) : 0;
    std::lock_guard lock(mutex_);
    hostCount_ = count;
    return count;
}

// Asks the backend only while no count is remembered (-1), as on the first request or after
// Attach.
int Manager::KnownHostCount() {
    {
        std::lock_guard lock(mutex_);
        if (hostCount_ >= 0) return hostCount_;
    }
    return HostCount();
}

// Puts the support status in bits 8 to 15 and the adapter count in the low byte. Example: SS_COMP
// with two adapters gives (SS_COMP << 8) | 2. Any other status reports zero adapters without
// asking for a count.
uint32_t Manager::SupportInfo() {
    uint8_t status = SS_COMP;
    {
        std::lock_guard lock(mutex_);
        if (backend_.SupportStatus) status = backend_.SupportStatus(backend_.Context);
    }
    const uint32_t count = status == SS_COMP ? static_cast<uint32_t>(HostCount()) : 0;
    return (uint32_t{status} << 8) | count;
}

// The per-thread error is cleared first, so VelkorAspiLastError never reports an earlier request's
// error. Every block begins with the common header, so SRB_Cmd can be read before the block's type
// is known.
uint32_t Manager::Send(void* srb) {
    t_lastError = 0;
    if (!srb) return SS_INVALID_SRB;
    auto* header = static_cast<SRB_Header*>(srb);
    switch (header->SRB_Cmd) {
    case SC_HA_INQUIRY: return HaInquiry(*static_cast<SRB_HAInquiry*>(srb));
    case SC_GET_DEV_TYPE: return GetDeviceType(*static_cast<SRB_GDEVBlock*>(srb));
    case SC_EXEC_SCSI_CMD: return Execute(*static_cast<SRB_ExecSCSICmd*>(srb));
    case SC_GETSET_TIMEOUTS: return GetSetTimeouts(*static_cast<SRB_GetSetTimeouts*>(srb));
    default:
        Finish(&header->SRB_Status, SS_INVALID_CMD);
        return SS_INVALID_CMD;
    }
}

// Calls HostCount, not the remembered count, so each inquiry refreshes the count that later
// requests check. The count fields are written even when SRB_HaId is out of range.
uint8_t Manager::HaInquiry(SRB_HAInquiry& srb) {
    const int count = HostCount();
    srb.HA_Count = static_cast<uint8_t>(count);
    srb.HA_SCSI_ID = 7;  // the initiator's usual id
    const uint8_t status = srb.SRB_HaId < count ? SS_COMP : SS_INVALID_HA;
    Finish(&srb.SRB_Status, status);
    return status;
}

// A negative type from the backend leaves SS_NO_DEVICE. Only the low five bits of a type are
// stored.
uint8_t Manager::GetDeviceType(SRB_GDEVBlock& srb) {
    VelkorAspiBackend b;
    {
        std::lock_guard lock(mutex_);
        b = backend_;
    }
    uint8_t status = SS_NO_DEVICE;
    if (srb.SRB_HaId >= KnownHostCount()) {
        status = SS_INVALID_HA;
    } else if (b.DeviceType) {
        const int type = b.DeviceType(b.Context, srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun, &t_lastError);
        if (type >= 0) {
            srb.SRB_DeviceType = static_cast<uint8_t>(type & 0x1F);
            status = SS_COMP;
        }
    }
    Finish(&srb.SRB_Status, status);
    return status;
}

uint8_t Manager::Execute(SRB_ExecSCSICmd& srb) {
    // Resets the result fields first, so an early rejection leaves no values from an earlier use
    // of the block.
    srb.SRB_HaStat = HASTAT_OK;
    srb.SRB_TargStat = STATUS_GOOD;
    const bool notify = (srb.SRB_Flags & SRB_EVENT_NOTIFY) != 0;
    // Status is stored before the event is signalled, so a thread woken by the event sees the
    // finished block. Every rejection below goes through here as well.
    auto finish = [&](uint8_t status) {
        Finish(&srb.SRB_Status, status);
        if (notify && srb.SRB_PostProc)
            VelkorAspiEventSignal(static_cast<VelkorAspiEvent*>(srb.SRB_PostProc));
        return status;
    };

    const uint8_t dirFlags = srb.SRB_Flags & (SRB_DIR_IN | SRB_DIR_OUT);
    // Posting routines are not supported: no code address is ever taken from a request.
    if ((srb.SRB_Flags & SRB_POSTING) || dirFlags == (SRB_DIR_IN | SRB_DIR_OUT) ||
        srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > sizeof srb.CDBByte ||
        (notify && !srb.SRB_PostProc))
        return finish(SS_INVALID_SRB);
    // 1 is in, 0 is out, 2 is no data. With neither flag set, SRB_BufLen is ignored and the length
    // becomes 0. Example: SRB_DIR_IN with SRB_BufLen 2048 gives direction 1 and length 2048.
    const uint8_t direction = dirFlags == SRB_DIR_IN ? 1 : dirFlags == SRB_DIR_OUT ? 0 : 2;
    const uint32_t length = direction == 2 ? 0 : srb.SRB_BufLen;
    if (length > kMaxTransfer) return finish(SS_BUFFER_TO_BIG);
    if (length > 0 && !srb.SRB_BufPointer) return finish(SS_INVALID_SRB);

    VelkorAspiBackend b;
    uint32_t halfSeconds;
    {
        std::lock_guard lock(mutex_);
        b = backend_;
        halfSeconds = timeouts_.Get(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun);
    }
    // Checked after the lock is released, because KnownHostCount takes the same mutex itself and
    // std::mutex cannot be locked twice by one thread.
    if (srb.SRB_HaId >= KnownHostCount()) return finish(SS_INVALID_HA);
    // On the Linux backend this check also opens the device node. A device with no openable node
    // answers SS_NO_DEVICE, with the open's errno in t_lastError.
    if (!b.DeviceType || !b.Execute ||
        b.DeviceType(b.Context, srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun, &t_lastError) < 0)
        return finish(SS_NO_DEVICE);

    VelkorAspiCommand command{};
    command.Cdb = srb.CDBByte;
    command.CdbLength = srb.SRB_CDBLen;
    command.Direction = direction;
    command.Data = length ? srb.SRB_BufPointer : nullptr;
    command.Length = length;
    command.TimeoutMs = TimeoutTable::ToMilliseconds(halfSeconds);
    VelkorAspiResult result{};
    b.Execute(b.Context, srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun, &command, &result);
    t_lastError = result.Error;

    // Transferred is compared with the length actually passed on, which is 0 when no direction was
    // set.
    const SrbOutcome outcome = MapResult(result, length);
    srb.SRB_HaStat = outcome.HaStat;
    srb.SRB_TargStat = outcome.TargStat;
    // Zeroes the sense area up to the caller's length, then copies no more than the backend
    // returned. Example: SRB_SenseLen 18 with 14 sense bytes zeroes 18 and copies 14, so the last
    // 4 stay 0.
    const size_t wanted = std::min<size_t>(srb.SRB_SenseLen, sizeof srb.SenseArea);
    std::memset(srb.SenseArea, 0, wanted);
    const size_t got = std::min<size_t>({wanted, result.SenseLength, sizeof result.Sense});
    std::memcpy(srb.SenseArea, result.Sense, got);
    return finish(outcome.Status);
}

// The direction flags pick the operation: out sets a rule, in reads the address's time-out, and
// both or neither is invalid. ASPI_ALL as the HA skips the range check, so a wildcard rule can be
// set before any adapter is known.
uint8_t Manager::GetSetTimeouts(SRB_GetSetTimeouts& srb) {
    uint8_t status = SS_COMP;
    const uint8_t dir = srb.SRB_Flags & (SRB_DIR_IN | SRB_DIR_OUT);
    if (dir != SRB_DIR_IN && dir != SRB_DIR_OUT) {
        status = SS_INVALID_SRB;
    } else if (srb.SRB_HaId != ASPI_ALL && srb.SRB_HaId >= KnownHostCount()) {
        status = SS_INVALID_HA;
    } else {
        std::lock_guard lock(mutex_);
        if (dir == SRB_DIR_OUT)
            timeouts_.Set(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun, srb.SRB_Timeout);
        else
            srb.SRB_Timeout = timeouts_.Get(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun);
    }
    Finish(&srb.SRB_Status, status);
    return status;
}

// A function-local static: built once, on the first call, even when several threads reach it
// together.
Manager& TheManager() {
    static Manager manager;
    return manager;
}

}  // namespace velkor::aspi

VELKOR_ASPI_EXPORT uint32_t GetASPI32SupportInfo(void) {
    return velkor::aspi::TheManager().SupportInfo();
}

VELKOR_ASPI_EXPORT uint32_t SendASPI32Command(void* srb) {
    return velkor::aspi::TheManager().Send(srb);
}

// Returns only the calling thread's copy; errors from requests on other threads are not seen here.
VELKOR_ASPI_EXPORT int VelkorAspiLastError(void) { return velkor::aspi::t_lastError; }

VELKOR_ASPI_EXPORT void VelkorAspiAttachBackend(const VelkorAspiBackend* backend) {
    velkor::aspi::TheManager().Attach(backend);
}

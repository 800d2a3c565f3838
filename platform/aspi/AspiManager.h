// Inside the ASPI manager library: how request blocks are checked and run on a backend
// (the machine's SCSI devices or an attached simulation), and how a pass-through result
// becomes the block's status fields.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/aspi/wnaspi32.h"

namespace velkor::aspi {

// The largest transfer the Linux pass-through accepts (sg refuses 256 MiB and more).
constexpr uint32_t kMaxTransfer = (256u << 20) - 1;

// Time-out of commands until the caller sets one: 108000 s, in half-seconds.
constexpr uint32_t kDefaultTimeoutHalfSeconds = 216000;

// Fields of an execute block that a finished command sets.
struct SrbOutcome {
    uint8_t Status = SS_ERR;
    uint8_t HaStat = HASTAT_OK;
    uint8_t TargStat = STATUS_GOOD;
};

// A pass-through result in ASPI terms. `requested` is SRB_BufLen.
SrbOutcome MapResult(const VelkorAspiResult& result, uint32_t requested);

// Host adapter status for a Linux DID_* code.
uint8_t HostStatusToHaStat(uint8_t didCode);

// Time-outs per address; ASPI_ALL in a field matches every value of it.
class TimeoutTable {
public:
    void Set(uint8_t ha, uint8_t target, uint8_t lun, uint32_t halfSeconds);
    uint32_t Get(uint8_t ha, uint8_t target, uint8_t lun) const;
    // Milliseconds for the pass-through; 0 half-seconds stays 0 (the platform's default).
    static uint32_t ToMilliseconds(uint32_t halfSeconds);

private:
    struct Rule {
        uint8_t Ha, Target, Lun;
        uint32_t HalfSeconds;
    };
    uint32_t default_ = kDefaultTimeoutHalfSeconds;
    std::vector<Rule> rules_;  // newest last
};

// The manager: one per loaded library.
class Manager {
public:
    Manager();
    uint32_t SupportInfo();
    uint32_t Send(void* srb);
    void Attach(const VelkorAspiBackend* backend);

    // The backend over the machine's devices.
    static const VelkorAspiBackend& LinuxBackend();

private:
    uint8_t HaInquiry(SRB_HAInquiry& srb);
    uint8_t GetDeviceType(SRB_GDEVBlock& srb);
    uint8_t Execute(SRB_ExecSCSICmd& srb);
    uint8_t GetSetTimeouts(SRB_GetSetTimeouts& srb);
    // Asks the backend (which may look at the machine again) and remembers the answer.
    int HostCount();
    // The remembered count: device and execute requests must not rescan the machine.
    int KnownHostCount();

    std::mutex mutex_;
    VelkorAspiBackend backend_;
    int hostCount_ = -1;  // not asked yet
    TimeoutTable timeouts_;
};

Manager& TheManager();

}  // namespace velkor::aspi

// A software CD/DVD drive behind the pass-through seam. It answers command blocks through
// handlers registered per operation code, logs every command with the virtual time it arrived,
// can be told to fail, and advances the process clock (platform/Clock.h) by each command's
// modelled duration: under a VirtualClock everything runs at once and deterministically.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ScsiDevice.h"
#include "sim/SimScanState.h"
#include "sim/models/DiscModel.h"
#include "sim/models/DriveModel.h"

namespace velkor {

// A handler's answer to one command.
struct SimAnswer {
    uint8_t Status = scsi_status::Good;
    uint8_t SenseKey = 0;
    uint8_t Asc = 0;
    uint8_t Ascq = 0;
    uint32_t Transferred = 0;  // bytes put into (or taken from) the request's data
    double Seconds = 0.0005;   // modelled duration

    static SimAnswer Good(uint32_t transferred = 0) { return SimAnswer{.Transferred = transferred}; }
    static SimAnswer Check(uint8_t key, uint8_t asc, uint8_t ascq) {
        return SimAnswer{.Status = scsi_status::CheckCondition, .SenseKey = key, .Asc = asc, .Ascq = ascq};
    }
};

// One command as the drive got it.
struct SimCommand {
    std::array<uint8_t, 12> Cdb{};
    int64_t TimeNs = 0;  // process clock when it arrived
    DataDirection Direction = DataDirection::None;
    uint32_t Length = 0;
    uint32_t TimeoutSeconds = 0;
    bool HadData = false;  // a data buffer came with it
    uint8_t Status = 0;    // SCSI status answered
    bool TimedOut = false;
    double Seconds = 0;    // the modelled time the drive took (what it waited, for a time-out)
};

// Which commands a fault or a hook applies to: an opcode (-1: any) and, for the vendor
// commands whose sub-command sits there, CDB bytes 1 and 2 (-1: any).
struct SimMatch {
    int Opcode = -1;
    int Byte1 = -1;
    int Byte2 = -1;
    bool Matches(const std::array<uint8_t, 12>& cdb) const {
        return (Opcode < 0 || Opcode == cdb[0]) && (Byte1 < 0 || Byte1 == cdb[1]) && (Byte2 < 0 || Byte2 == cdb[2]);
    }
};

// A scripted failure. It counts the commands it matches (its opcode, or every command) from
// when it was added, and hits matching commands At .. At + Times - 1.
struct SimFault {
    enum class Kind {
        Sense,                // CHECK CONDITION with the sense below
        Busy,                 // status BUSY
        CheckWithoutSense,    // CHECK CONDITION with no sense data
        ReservationConflict,  // status RESERVATION CONFLICT
        TimeOut,              // no answer: the request times out after its time-out
        ShortAnswer,          // the answer keeps only Bytes bytes
        Eject,                // the disc is taken out before the command
        PlatformError,        // the pass-through call fails with Errno
        Garbage,              // a good answer of random bytes and random length (Bytes seeds it)
    };
    Kind What = Kind::Sense;
    int Opcode = -1;  // -1: any command
    int At = 1;
    int Times = 1;
    uint8_t SenseKey = 0;
    uint8_t Asc = 0;
    uint8_t Ascq = 0;
    uint32_t Bytes = 0;
    int Errno = 0;
    bool ZeroTail = false;  // Garbage: bytes past the reported length are zeros, not random
    int Byte1 = -1;  // CDB byte 1 a matching command carries (-1: any)
    int Byte2 = -1;  // CDB byte 2 (-1: any)

    // The same fault, only for commands with these bytes 1 and 2 (DF 82 05: On(0x82, 0x05)).
    SimFault On(int byte1, int byte2 = -1) const {
        SimFault f = *this;
        f.Byte1 = byte1;
        f.Byte2 = byte2;
        return f;
    }
    // The same fault for times matching commands (kForever: every one from At on).
    SimFault For(int times) const {
        SimFault f = *this;
        f.Times = times;
        return f;
    }

    // Times for a fault that never stops hitting.
    static constexpr int kForever = 1 << 30;

    static SimFault SenseAt(int opcode, int nth, uint8_t key, uint8_t asc, uint8_t ascq);
    // The sense for `times` matching commands from the nth on (kForever: every one).
    static SimFault SenseTimes(int opcode, int nth, int times, uint8_t key, uint8_t asc, uint8_t ascq);
    static SimFault BusyTimes(int times, int opcode = -1);
    static SimFault CheckWithoutSenseTimes(int times, int opcode = -1);
    static SimFault ReservationConflictTimes(int times, int opcode = -1);
    static SimFault TimeOutAt(int opcode, int nth);
    static SimFault ShortAnswerAt(int opcode, int nth, uint32_t bytes);
    static SimFault EjectAt(int opcode, int nth);
    static SimFault PlatformErrorAt(int opcode, int nth, int error);
    static SimFault GarbageTimes(int times, uint32_t seed, int opcode = -1);
};

// Something a test does at an exact point of a command sequence: Action runs just before the
// drive answers the At-th command matching Match (counted from when the hook was added).
struct SimHook {
    SimMatch Match;
    int At = 1;
    std::function<void()> Action;
};

class SimDrive {
public:
    using Handler = std::function<SimAnswer(SimDrive&, const ScsiRequest&)>;

    explicit SimDrive(DriveModel model = {});

    ScsiOutcome Execute(const ScsiRequest& request);

    // Answers opcode with handler from now on (replacing any earlier one).
    void Handle(uint8_t opcode, Handler handler);
    // The handler of opcode (empty when none), for a handler that extends it.
    Handler HandlerFor(uint8_t opcode) const;
    // For a handler: the sense of the command it answers carries this progress indication
    // (0-65535, sense-key specific bytes) of a long operation.
    void ReportProgress(uint16_t progress) { progress_ = progress; }
    void AddFault(const SimFault& fault);
    void ClearFaults();
    // Runs hook.Action at its command (on the thread that sends it, before the answer).
    void AddHook(SimHook hook);

    std::vector<SimCommand> Log() const;
    void ClearLog();
    // Keeps only the last `commands` commands in the log from now on (0: every command, as
    // tests need). A drive the program polls for hours must not grow without bound.
    void LimitLog(std::size_t commands);
    // Commands with this opcode in the log.
    int CountOf(uint8_t opcode) const;

    DriveModel& Model() { return model_; }
    const DriveModel& Model() const { return model_; }
    bool MediumPresent() const { return mediumPresent_; }
    void SetMediumPresent(bool present) { mediumPresent_ = present; }
    // The disc in the drive (kind None: empty) and the tray; loading one sets MediumPresent.
    DiscModel& Disc() { return disc_; }
    const DiscModel& Disc() const { return disc_; }
    void LoadDisc(DiscModel disc);
    bool TrayOpen() const { return disc_.TrayOpen; }
    // The pickup during the chipset's scans.
    SimScanState& Scan() { return scan_; }
    // The sense of the last command that ended in CHECK CONDITION, as REQUEST SENSE returns it.
    std::array<uint8_t, 18> PendingSense() const { return pendingSense_; }

    // Devices opened on this drive and not yet closed.
    int OpenDevices() const { return openDevices_.load(); }
    void DeviceOpened() { ++openDevices_; }
    void DeviceClosed() { --openDevices_; }

    // Copies up to size bytes of data into the request's buffer; the count copied.
    static uint32_t Reply(const ScsiRequest& request, const uint8_t* data, std::size_t size);
    // Fixed-format sense data for key, asc, ascq.
    static std::array<uint8_t, 18> MakeSense(uint8_t key, uint8_t asc, uint8_t ascq);

private:
    struct ActiveFault {
        SimFault Fault;
        int Seen = 0;
    };
    std::optional<SimFault> TakeFault(const std::array<uint8_t, 12>& cdb);
    static SimAnswer Garbage(const ScsiRequest& request, uint32_t seed, bool zeroTail);

    mutable std::recursive_mutex mutex_;
    DriveModel model_;
    std::array<Handler, 256> handlers_{};
    struct ActiveHook {
        SimHook Hook;
        int Seen = 0;
    };
    void RunHooks(const std::array<uint8_t, 12>& cdb);

    std::vector<ActiveFault> faults_;
    std::vector<ActiveHook> hooks_;
    void Record(const SimCommand& entry);

    std::deque<SimCommand> log_;
    std::size_t logLimit_ = 0;
    std::array<uint8_t, 18> pendingSense_{};
    bool mediumPresent_ = false;
    std::optional<uint16_t> progress_;
    DiscModel disc_;
    SimScanState scan_;
    uint32_t garbageCount_ = 0;
    std::atomic<int> openDevices_{0};
};

// A device handle on a simulated drive, as the bus opens it.
std::unique_ptr<ScsiDevice> OpenSimDevice(std::shared_ptr<SimDrive> drive);

}  // namespace velkor

/*
 * SimDrive answers command blocks through Execute, which holds a recursive mutex for the whole
 * command: it runs hooks, picks at most one matching fault, then either returns early (time-out,
 * platform error) or builds an answer from the fault or the handler registered for the opcode. The
 * answer's modelled duration is slept on the process clock and then turned into a ScsiOutcome with
 * fixed-format sense. Faults and hooks count the commands they match from when they are added.
 * SimScsiDevice adapts a shared drive to ScsiDevice and keeps its open-handle count.
 */
#include "sim/SimDrive.h"

#include <algorithm>
#include <cstring>

#include "drive/OpCodes.h"
#include "platform/Clock.h"
#include "sim/SimHandlers.h"

namespace velkor {

namespace {

constexpr uint8_t kHostTimeOut = 0x03;  // the host status of a request that timed out
// Modelled duration of the status-only faults: Busy, ReservationConflict and CheckWithoutSense.
constexpr double kFaultSeconds = 0.0001;
constexpr double kDefaultTimeOutSeconds = 60.0;  // what the kernel waits when none was asked

// Base fault that hits the at-th through (at + times - 1)-th matching command.
SimFault Make(SimFault::Kind kind, int opcode, int at, int times) {
    SimFault f;
    f.What = kind;
    f.Opcode = opcode;
    f.At = at;
    f.Times = times;
    return f;
}

class SimScsiDevice final : public ScsiDevice {
public:
    // The handle shares ownership of the drive, so the drive outlives every open handle; the
    // constructor and destructor pair keep OpenDevices equal to the live handles.
    explicit SimScsiDevice(std::shared_ptr<SimDrive> drive) : drive_(std::move(drive)) {
        drive_->DeviceOpened();
    }
    ~SimScsiDevice() override { drive_->DeviceClosed(); }
    ScsiOutcome Execute(const ScsiRequest& request) override { return drive_->Execute(request); }

private:
    std::shared_ptr<SimDrive> drive_;
};

}  // namespace

SimFault SimFault::SenseAt(int opcode, int nth, uint8_t key, uint8_t asc, uint8_t ascq) {
    SimFault f = Make(Kind::Sense, opcode, nth, 1);
    f.SenseKey = key;
    f.Asc = asc;
    f.Ascq = ascq;
    return f;
}
SimFault SimFault::SenseTimes(int opcode, int nth, int times, uint8_t key, uint8_t asc, uint8_t ascq) {
    SimFault f = SenseAt(opcode, nth, key, asc, ascq);
    f.Times = times;
    return f;
}
// The status-only and Garbage faults always start at the first matching command.
SimFault SimFault::BusyTimes(int times, int opcode) { return Make(Kind::Busy, opcode, 1, times); }
SimFault SimFault::CheckWithoutSenseTimes(int times, int opcode) {
    return Make(Kind::CheckWithoutSense, opcode, 1, times);
}
SimFault SimFault::ReservationConflictTimes(int times, int opcode) {
    return Make(Kind::ReservationConflict, opcode, 1, times);
}
SimFault SimFault::TimeOutAt(int opcode, int nth) { return Make(Kind::TimeOut, opcode, nth, 1); }
SimFault SimFault::ShortAnswerAt(int opcode, int nth, uint32_t bytes) {
    SimFault f = Make(Kind::ShortAnswer, opcode, nth, 1);
    f.Bytes = bytes;
    return f;
}
SimFault SimFault::EjectAt(int opcode, int nth) { return Make(Kind::Eject, opcode, nth, 1); }
SimFault SimFault::PlatformErrorAt(int opcode, int nth, int error) {
    SimFault f = Make(Kind::PlatformError, opcode, nth, 1);
    f.Errno = error;
    return f;
}

// The seed rides in Bytes; Execute adds a running count to it, so each hit answers differently.
SimFault SimFault::GarbageTimes(int times, uint32_t seed, int opcode) {
    SimFault f = Make(Kind::Garbage, opcode, 1, times);
    f.Bytes = seed;
    return f;
}

// Handle replaces, so if two groups register the same opcode the later call here wins.
SimDrive::SimDrive(DriveModel model) : model_(std::move(model)) {
    // One line per concern.
    InstallCoreHandlers(*this);
    InstallStandardHandlers(*this);
    InstallIdentifyHandlers(*this);
    InstallVendorHandlers(*this);
    InstallControlHandlers(*this);
    InstallRecordingHandlers(*this);
}

void SimDrive::LoadDisc(DiscModel disc) {
    std::lock_guard lock(mutex_);
    disc_ = std::move(disc);
    // The medium counts as present only with a disc of some kind in a closed tray; any scan state
    // from the previous disc is dropped.
    mediumPresent_ = disc_.Kind != DiscKind::None && !disc_.TrayOpen;
    scan_ = SimScanState{};
}

void SimDrive::Handle(uint8_t opcode, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[opcode] = std::move(handler);
}

SimDrive::Handler SimDrive::HandlerFor(uint8_t opcode) const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so a caller can wrap it and register the wrapper with Handle without
    // recursing into itself.
    return handlers_[opcode];
}

void SimDrive::AddFault(const SimFault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back({fault, 0});
}

void SimDrive::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<SimCommand> SimDrive::Log() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void SimDrive::ClearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void SimDrive::LimitLog(std::size_t commands) {
    std::lock_guard lock(mutex_);
    logLimit_ = commands;
    while (logLimit_ && log_.size() > logLimit_) log_.pop_front();
}

// Called only from Execute with the mutex held; at most one entry is over the limit here, so one
// pop restores it.
void SimDrive::Record(const SimCommand& entry) {
    log_.push_back(entry);
    if (logLimit_ && log_.size() > logLimit_) log_.pop_front();
}

int SimDrive::CountOf(uint8_t opcode) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const SimCommand& c) { return c.Cdb[0] == opcode; }));
}

uint32_t SimDrive::Reply(const ScsiRequest& request, const uint8_t* data, std::size_t size) {
    // Nothing is copied for a non-In request or a missing buffer; otherwise the count is also
    // clamped to the buffer, e.g. 36 bytes of data into a Length of 8 copies 8.
    if (request.Direction != DataDirection::In || request.Data == nullptr) return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(size, request.Length));
    std::memcpy(request.Data, data, n);
    return n;
}

std::array<uint8_t, 18> SimDrive::MakeSense(uint8_t key, uint8_t asc, uint8_t ascq) {
    std::array<uint8_t, 18> sense{};
    sense[0] = 0x70;  // current error, fixed format
    sense[2] = key & 0x0F;
    sense[7] = 10;  // additional length
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

SimAnswer SimDrive::Garbage(const ScsiRequest& request, uint32_t seed, bool zeroTail) {
    // A small xorshift generator: the same seed gives the same answer on every machine.
    uint32_t x = seed * 2654435761u + 1;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    SimAnswer answer = SimAnswer::Good();
    if (request.Direction != DataDirection::In || request.Data == nullptr) return answer;
    // Mostly small and boundary lengths, where parsers go wrong.
    const uint32_t pick = next() % 4;
    // pick 0 gives the full length, pick 1 gives 0..15, picks 2 and 3 give 0..Length; the clamp
    // below matters for pick 1 when Length is under 16.
    uint32_t n = pick == 0 ? request.Length : next() % (pick == 1 ? 16u : request.Length + 1);
    n = std::min(n, request.Length);
    // The whole buffer is filled, not only the first n bytes: bits 8-9 of each draw choose 0xFF
    // (one in four), 0x00 (one in four) or the low byte.
    for (uint32_t i = 0; i < request.Length; ++i) {
        const uint32_t r = next();
        // Lengths and counts near their limits are the interesting values.
        request.Data[i] = (r & 0x300) == 0 ? 0xFF : (r & 0x300) == 0x100 ? 0x00 : static_cast<uint8_t>(r);
    }
    // With zeroTail only bytes 0..n-1 stay random.
    if (zeroTail) std::fill(request.Data + n, request.Data + request.Length, uint8_t{0});
    answer.Transferred = n;
    return answer;
}

// Every matching fault advances its count, even when an earlier one already hit; the first hit in
// insertion order wins. With At 2, Times 3, counts 2, 3 and 4 hit, and the count stops at 5.
std::optional<SimFault> SimDrive::TakeFault(const std::array<uint8_t, 12>& cdb) {
    std::optional<SimFault> hit;
    for (ActiveFault& active : faults_) {
        const SimFault& f = active.Fault;
        if (!SimMatch{f.Opcode, f.Byte1, f.Byte2}.Matches(cdb)) continue;
        if (active.Seen < f.At + f.Times) ++active.Seen;  // saturates: a fault for ever never wraps
        if (!hit && active.Seen >= f.At && active.Seen - f.At < f.Times) hit = f;
    }
    return hit;
}

void SimDrive::AddHook(SimHook hook) {
    std::lock_guard lock(mutex_);
    hooks_.push_back({std::move(hook), 0});
}

// Runs under Execute's lock; the recursive mutex lets an action call AddHook or AddFault, whose
// push_back may move hooks_, hence the index and the copied action.
void SimDrive::RunHooks(const std::array<uint8_t, 12>& cdb) {
    // An action may add hooks or faults: index, and take the action out before running it.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        ActiveHook& h = hooks_[i];
        // Each hook fires once: with At 3, Seen goes 0 to 1, 1 to 2, then 2 to 3 and the action
        // runs; after that Seen >= At skips it.
        if (!h.Hook.Match.Matches(cdb) || h.Seen >= h.Hook.At || ++h.Seen != h.Hook.At) continue;
        const std::function<void()> action = h.Hook.Action;
        if (action) action();
    }
}

ScsiOutcome SimDrive::Execute(const ScsiRequest& request) {
    std::lock_guard lock(mutex_);
    SimCommand entry;
    entry.Cdb = request.Cdb;
    entry.TimeNs = CurrentClock().Ticks();
    entry.Direction = request.Direction;
    entry.Length = request.Length;
    entry.TimeoutSeconds = request.TimeoutSeconds;
    entry.HadData = request.Data != nullptr;

    ScsiOutcome outcome;
    const uint8_t code = request.Cdb[0];
    // Hooks run before the fault is chosen, so a fault a hook adds already counts, and may hit,
    // this command.
    RunHooks(request.Cdb);
    const std::optional<SimFault> fault = TakeFault(request.Cdb);
    using Kind = SimFault::Kind;

    if (fault && fault->What == Kind::TimeOut) {
        // A request with TimeoutSeconds 0 waits the default 60 seconds on the clock.
        const double waited = request.TimeoutSeconds ? request.TimeoutSeconds : kDefaultTimeOutSeconds;
        CurrentClock().SleepMs(waited * 1000.0);
        outcome.TimedOut = true;
        outcome.HostStatus = kHostTimeOut;
        entry.TimedOut = true;
        entry.Seconds = waited;
        Record(entry);
        return outcome;
    }
    // Like a time-out, this returns before the answer is built: the entry keeps Status 0, and
    // pendingSense_ and progress_ stay untouched.
    if (fault && fault->What == Kind::PlatformError) {
        outcome.PlatformError = fault->Errno;
        Record(entry);
        return outcome;
    }
    // Eject does not end the command: the handler then runs without medium, so TEST UNIT READY
    // reports it missing.
    if (fault && fault->What == Kind::Eject) mediumPresent_ = false;

    SimAnswer answer;
    if (fault && fault->What == Kind::Sense) {
        answer = SimAnswer::Check(fault->SenseKey, fault->Asc, fault->Ascq);
    } else if (fault && fault->What == Kind::Busy) {
        answer = SimAnswer{.Status = scsi_status::Busy, .Seconds = kFaultSeconds};
    } else if (fault && fault->What == Kind::ReservationConflict) {
        answer = SimAnswer{.Status = scsi_status::ReservationConflict, .Seconds = kFaultSeconds};
    } else if (fault && fault->What == Kind::CheckWithoutSense) {
        answer = SimAnswer{.Status = scsi_status::CheckCondition, .Seconds = kFaultSeconds};
    } else if (const Handler& handler = handlers_[code]) {
        answer = handler(*this, request);
    } else {
        answer = SimAnswer::Check(0x05, 0x20, 0x00);  // invalid command operation code
    }
    // ShortAnswer trims only the count, keeping the handler's status and sense.
    if (fault && fault->What == Kind::ShortAnswer) answer.Transferred = std::min(answer.Transferred, fault->Bytes);
    // Garbage replaces the whole answer, status and duration included, whatever the handler said.
    if (fault && fault->What == Kind::Garbage) answer = Garbage(request, fault->Bytes + ++garbageCount_, fault->ZeroTail);

    CurrentClock().SleepMs(answer.Seconds * 1000.0);
    entry.Seconds = answer.Seconds;

    outcome.Completed = true;
    outcome.Status = answer.Status;
    const bool hasData = request.Direction != DataDirection::None && request.Data != nullptr;
    // No data moves for a no-data request or a missing buffer, and never more than Length.
    outcome.Transferred = hasData ? std::min(answer.Transferred, request.Length) : 0;
    std::array<uint8_t, 18> sense{};
    // CheckWithoutSense and a Check with key 0 end in CHECK CONDITION with SenseLength left unset
    // and zeros as pending sense.
    if (answer.Status == scsi_status::CheckCondition && answer.SenseKey != 0) {
        sense = MakeSense(answer.SenseKey, answer.Asc, answer.Ascq);
        // For example, progress 0x1234 puts 0x12 in byte 16 and 0x34 in byte 17.
        if (progress_) {  // SKSV and the progress indication
            sense[15] = 0x80;
            sense[16] = static_cast<uint8_t>(*progress_ >> 8);
            sense[17] = static_cast<uint8_t>(*progress_);
        }
        std::copy(sense.begin(), sense.end(), outcome.Sense.begin());
        outcome.SenseLength = static_cast<uint8_t>(sense.size());
    }
    // REQUEST SENSE reports (and clears) the sense of the command before it.
    if (code != opcode::RequestSense) pendingSense_ = sense;
    // Progress set by a handler applies only to the command that handler answered.
    progress_.reset();
    entry.Status = answer.Status;
    Record(entry);
    return outcome;
}

std::unique_ptr<ScsiDevice> OpenSimDevice(std::shared_ptr<SimDrive> drive) {
    return std::make_unique<SimScsiDevice>(std::move(drive));
}

}  // namespace velkor

// The clock every timing in the program reads: the steady clock in the program, a virtual
// clock in tests that the simulated drive advances, so that timings are deterministic.
#pragma once

#include <atomic>
#include <cstdint>

namespace velkor {

class Clock {
public:
    virtual ~Clock() = default;
    // Counts per second; 0 means there is no counter.
    virtual int64_t Frequency() const = 0;
    virtual int64_t Ticks() const = 0;
    // Pauses the calling thread (a virtual clock advances instead of sleeping).
    virtual void SleepMs(double ms) = 0;
};

// std::chrono::steady_clock in nanoseconds.
class SteadyClock final : public Clock {
public:
    int64_t Frequency() const override { return 1'000'000'000; }
    int64_t Ticks() const override;
    void SleepMs(double ms) override;
};

// Nanosecond counter that moves only when told to; safe to advance from any thread.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t startNs = 1'000'000'000) : now_(startNs) {}
    int64_t Frequency() const override { return noCounter_ ? 0 : 1'000'000'000; }
    int64_t Ticks() const override { return now_.load(); }
    void SleepMs(double ms) override { AdvanceSeconds(ms / 1000.0); }
    void AdvanceNs(int64_t ns) { now_.fetch_add(ns); }
    void AdvanceSeconds(double s) { AdvanceNs(static_cast<int64_t>(s * 1e9)); }
    // Tests use this to cover the branch of a platform without a counter.
    void SetNoCounter(bool none) { noCounter_ = none; }

private:
    std::atomic<int64_t> now_;
    bool noCounter_ = false;
};

// The process-wide clock: the steady clock unless a test installed another.
Clock& CurrentClock();

// Installs a clock for the life of the guard (tests and the simulated drive).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace velkor

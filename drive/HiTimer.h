// Stopwatch in seconds on the process clock (platform/Clock.h). It measures its own cost once
// when built and takes it off every interval, so a very short interval can come out slightly
// negative. Without a counter (frequency 0) it does nothing and every reading is 0.
#pragma once

#include <cstdint>

namespace velkor {

class HiTimer {
public:
    HiTimer();
    ~HiTimer();
    HiTimer(const HiTimer&) = default;
    HiTimer& operator=(const HiTimer&) = default;

    // With reset the total is cleared first (closing a running interval into it); without,
    // starting a running timer only moves its start.
    void Start(bool reset);
    // Takes the start reading.
    void StartCount();
    // Closes the running interval into the total.
    void Stop();
    // Stops a running timer, then clears the total.
    void Reset();
    // Seconds since the start, taking a new reading; 0 when not running. Keeps running.
    long double Elapsed();
    // Seconds of all finished intervals, plus the running one up to the last reading.
    long double Total() const;
    // Waits ms milliseconds, handling pending window events between readings. Ends after
    // the asked time even when the counter does not move or is missing.
    void Wait(double ms);

    // The timer runs exactly when StartTicks is non-zero.
    int64_t Frequency = 0;
    int64_t StartTicks = 0;
    int64_t StopTicks = 0;
    int64_t TotalTicks = 0;
    int64_t CalibrationTicks = 0;
    uint8_t NoCounter = 0;
};

}  // namespace velkor

#include "drive/HiTimer.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/MessagePump.h"

namespace velkor {

namespace {
// Longest pause between two readings of a wait: short enough to keep the window responsive.
constexpr double kWaitStepMs = 1.0;
// Shortest pause, so that a wait always makes progress on its own measure.
constexpr double kMinWaitStepMs = 0.001;
}  // namespace

HiTimer::HiTimer() {
    Frequency = CurrentClock().Frequency();
    if (Frequency <= 0) {
        Frequency = 0;
        NoCounter = 1;
        return;
    }
    // The cost of an empty start/stop pair, measured with no calibration yet.
    StartCount();
    Stop();
    CalibrationTicks = TotalTicks;
    StartTicks = 0;
    StopTicks = 0;
    TotalTicks = 0;
}

HiTimer::~HiTimer() {
    if (StartTicks != 0) Stop();
}

void HiTimer::Start(bool reset) {
    if (NoCounter) return;
    if (reset) Reset();
    StartCount();
}

void HiTimer::StartCount() {
    if (NoCounter) return;
    StartTicks = CurrentClock().Ticks();
}

void HiTimer::Stop() {
    if (NoCounter) return;
    StopTicks = CurrentClock().Ticks();
    TotalTicks += StopTicks - StartTicks - CalibrationTicks;
    StartTicks = 0;
}

void HiTimer::Reset() {
    if (StartTicks != 0) Stop();
    TotalTicks = 0;
}

long double HiTimer::Elapsed() {
    if (NoCounter || StartTicks == 0) return 0.0L;
    StopTicks = CurrentClock().Ticks();
    return static_cast<long double>(StopTicks - StartTicks - CalibrationTicks) /
           static_cast<long double>(Frequency);
}

long double HiTimer::Total() const {
    if (NoCounter) return 0.0L;
    int64_t ticks = TotalTicks;
    if (StartTicks != 0) ticks += StopTicks - StartTicks - CalibrationTicks;
    return static_cast<long double>(ticks) / static_cast<long double>(Frequency);
}

void HiTimer::Wait(double ms) {
    Clock& clock = CurrentClock();
    Start(true);
    // The counter alone could keep a wait going for ever (no counter, or one that does not
    // move), so the time slept through the clock bounds it as well. Sleeping between readings
    // is also what moves a virtual clock.
    double slept = 0.0;
    for (;;) {
        const double measured = static_cast<double>(Elapsed() * 1000.0L);
        if (!(measured < ms) || !(slept < ms)) break;
        ProcessMessages();
        const double left = ms - std::max(measured, slept);
        const double step = std::clamp(left, kMinWaitStepMs, kWaitStepMs);
        clock.SleepMs(step);
        slept += step;
    }
    Stop();
}

}  // namespace velkor

/*
 * Gives the process one clock to read: the one a ScopedClock installed, else a steady clock made
 * on first use.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace velkor {

namespace {
SteadyClock& Steady() {
    static SteadyClock clock;
    return clock;
}
std::atomic<Clock*> g_current{nullptr};
}  // namespace

int64_t SteadyClock::Ticks() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyClock::SleepMs(double ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

Clock& CurrentClock() {
    Clock* c = g_current.load();
    return c ? *c : Steady();
}

// Guards nest: each puts back the clock it replaced, so they must end in the reverse order of
// their making.
ScopedClock::ScopedClock(Clock& clock) : previous_(g_current.exchange(&clock)) {}
ScopedClock::~ScopedClock() { g_current.store(previous_); }

}  // namespace velkor

#include "drive/HiTimer.h"

#include <limits>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/MessagePump.h"

namespace velkor {
namespace {

// The hook is a plain function pointer, so the call count lives in a global that SetUp resets.
int g_pumps = 0;
void CountPump() { ++g_pumps; }

// A virtual clock installed for the test, with a pump that counts its calls.
class HiTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pumps = 0;
        // The previous hook is kept so TearDown can put it back for later tests.
        previousPump_ = InstallMessagePump(&CountPump);
    }
    void TearDown() override { InstallMessagePump(previousPump_); }

    VirtualClock clock_;
    // Members are constructed in declaration order, so clock_ must stay above scoped_, which
    // installs it.
    ScopedClock scoped_{clock_};
    MessagePumpHook previousPump_ = nullptr;
};

// Moves a fixed number of ticks at every reading, as a real counter moves while it is read.
class TickingClock final : public Clock {
public:
    explicit TickingClock(int64_t step) : step_(step) {}
    int64_t Frequency() const override { return 1000; }
    // Every reading advances the counter by step_, so the timer's calibration measures exactly
    // step_ ticks. The counter is mutable because Ticks is const.
    int64_t Ticks() const override { return now_ += step_; }
    void SleepMs(double ms) override { now_ += static_cast<int64_t>(ms); }

private:
    int64_t step_;
    mutable int64_t now_ = 100;
};

// A counter that reports a frequency but never moves, and sleeps that take no time.
class StuckClock final : public Clock {
public:
    int64_t Frequency() const override { return 1'000'000'000; }
    // The counter never moves, so a wait can only end by counting its sleeps.
    int64_t Ticks() const override { return 42; }
    void SleepMs(double) override { ++sleeps; }
    int sleeps = 0;
};

TEST_F(HiTimerTest, NeverStartedReadsZero) {
    HiTimer t;
    clock_.AdvanceSeconds(3);
    EXPECT_EQ(t.Elapsed(), 0.0L);
    EXPECT_EQ(t.Total(), 0.0L);
    EXPECT_EQ(t.StartTicks, 0);
}

// The intervals give 1.5 + 2 = 3.5 s. The 10 s between Stop and the next Start is not counted, and
// a stopped timer's Elapsed reads zero.
TEST_F(HiTimerTest, TotalOfStoppedTimerSumsIntervals) {
    HiTimer t;
    t.Start(true);
    clock_.AdvanceSeconds(1.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.Elapsed()), 1.5);
    t.Stop();
    clock_.AdvanceSeconds(10);  // not running: not counted
    t.Start(false);
    clock_.AdvanceSeconds(2);
    t.Stop();
    EXPECT_DOUBLE_EQ(static_cast<double>(t.Total()), 3.5);
    EXPECT_EQ(t.Elapsed(), 0.0L);
}

// A running timer's Total uses the last Elapsed reading (1 s), not the current clock (6 s).
TEST_F(HiTimerTest, RunningTotalUsesLastReading) {
    HiTimer t;
    t.Start(true);
    clock_.AdvanceSeconds(1);
    t.Elapsed();
    clock_.AdvanceSeconds(5);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.Total()), 1.0);
}

TEST_F(HiTimerTest, StartOnRunningTimer) {
    HiTimer t;
    t.Start(true);
    clock_.AdvanceSeconds(1);
    t.Start(false);  // only moves the start
    clock_.AdvanceSeconds(2);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.Elapsed()), 2.0);

    t.Start(true);  // closes the running interval into the total, then clears it
    EXPECT_EQ(t.TotalTicks, 0);
    EXPECT_NE(t.StartTicks, 0);
    clock_.AdvanceSeconds(4);
    t.Stop();
    EXPECT_DOUBLE_EQ(static_cast<double>(t.Total()), 4.0);
}

// Each reading costs 7 ticks and calibration subtracts that cost. An empty Start/Stop therefore
// adds 0, and a 100 ms sleep at 1000 ticks per second adds exactly 100.
TEST_F(HiTimerTest, CalibrationTakesOffTheTimersOwnCost) {
    TickingClock ticking(7);
    ScopedClock scoped(ticking);
    HiTimer t;
    EXPECT_EQ(t.CalibrationTicks, 7);
    EXPECT_EQ(t.StartTicks, 0);
    EXPECT_EQ(t.TotalTicks, 0);
    t.Start(true);
    t.Stop();
    EXPECT_EQ(t.TotalTicks, 0);  // an empty interval costs nothing
    t.Start(true);
    ticking.SleepMs(100);
    t.Stop();
    EXPECT_EQ(t.TotalTicks, 100);
}

TEST_F(HiTimerTest, VirtualClockNeedsNoCalibration) {
    HiTimer t;
    // The virtual clock runs at 1e9 ticks per second, so later a 25.5 ms wait equals 25,500,000
    // ticks.
    EXPECT_EQ(t.Frequency, 1'000'000'000);
    EXPECT_EQ(t.CalibrationTicks, 0);
    EXPECT_EQ(t.NoCounter, 0);
}

TEST_F(HiTimerTest, WithoutCounterEverythingReadsZero) {
    clock_.SetNoCounter(true);
    HiTimer t;
    EXPECT_EQ(t.NoCounter, 1);
    t.Start(true);
    clock_.AdvanceSeconds(1);
    EXPECT_EQ(t.Elapsed(), 0.0L);
    t.Stop();
    EXPECT_EQ(t.Total(), 0.0L);
    EXPECT_EQ(t.StartTicks, 0);
}

TEST_F(HiTimerTest, WaitZeroReadsOnceWithoutPumping) {
    HiTimer t;
    const int64_t before = clock_.Ticks();
    t.Wait(0);
    EXPECT_EQ(g_pumps, 0);
    EXPECT_EQ(clock_.Ticks(), before);
    EXPECT_EQ(t.StartTicks, 0);
}

// The bounds allow the wait to overshoot by less than 1.5 ms (27,000,000 ticks), and the wait must
// pump at least once. The timer is left stopped, holding the waited time.
TEST_F(HiTimerTest, WaitEndsAfterTheAskedTimeAndPumps) {
    HiTimer t;
    const int64_t before = clock_.Ticks();
    t.Wait(25.5);
    EXPECT_GE(clock_.Ticks() - before, 25'500'000);
    EXPECT_LT(clock_.Ticks() - before, 27'000'000);
    EXPECT_GE(g_pumps, 1);
    EXPECT_EQ(t.StartTicks, 0);
    EXPECT_GE(t.Total(), 0.0255L);
}

TEST_F(HiTimerTest, WaitEndsWithoutCounter) {
    clock_.SetNoCounter(true);
    HiTimer t;
    const int64_t before = clock_.Ticks();
    t.Wait(10);
    EXPECT_GE(clock_.Ticks() - before, 10'000'000);
    EXPECT_GE(g_pumps, 1);
}

// A 10 ms wait on a frozen counter must end after 10 or 11 sleeps rather than loop forever.
TEST_F(HiTimerTest, WaitEndsWhenTheCounterDoesNotMove) {
    StuckClock stuck;
    ScopedClock scoped(stuck);
    HiTimer t;
    t.Wait(10);
    EXPECT_GE(stuck.sleeps, 10);
    EXPECT_LE(stuck.sleeps, 11);
}

// A negative or NaN duration returns at once, without pumping.
TEST_F(HiTimerTest, WaitOfNegativeOrNanReturns) {
    HiTimer t;
    t.Wait(-5);
    t.Wait(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(g_pumps, 0);
}

}  // namespace
}  // namespace velkor

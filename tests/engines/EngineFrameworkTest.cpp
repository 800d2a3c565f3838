/*
 * Tests the engines' shared formatting and drive helpers and the EngineThread base class. The
 * formatting tests are plain calls with expected texts; the drive-helper tests use a simulated
 * drive, send one command and check the command block or the failure text. ScriptedThread runs a
 * lambda as its test body, so each case can lead the base class through Terminate, Fail, status
 * texts, exceptions and hand-overs. The case then checks the single completion call, its outcome
 * and cause, and the statuses the RecordingReporter collected.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "engines/EngineThread.h"
#include "support/RecordingReporter.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

// One FloatToStrF call: the value, significant digits, decimals shown, and the text expected.
struct FloatCase {
    double Value;
    int Precision;
    int Digits;
    const char* Text;
};

TEST(EngineFormat, FloatToStrFRoundsToPrecisionAndDecimalsAndSwitchesToScientific) {
    // Traced: 702.826 to 4 digits is 702.8, shown with 2 decimals as "702.80"; 9999.6 rounds to
    // 10000, five digits against a precision of 4, so it turns scientific as "1.000E+04"; 99.96 to
    // 3 digits is 100, still three, so it stays fixed as "100.0".
    const FloatCase cases[] = {
        {702.826, 4, 2, "702.80"},  {12.34, 3, 1, "12.3"},      {0.0, 4, 2, "0.00"},
        {0.004, 4, 2, "0.00"},      {-3.14159, 3, 1, "-3.1"},   {9999.4, 4, 2, "9999.00"},
        {9999.6, 4, 2, "1.000E+04"}, {12345.6, 4, 2, "1.235E+04"}, {1234.0, 3, 1, "1.23E+03"},
        {-54321.0, 4, 2, "-5.432E+04"}, {2.5e12, 4, 2, "2.500E+12"}, {99.96, 3, 1, "100.0"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FloatToStrF(c.Value, ffFixed, c.Precision, c.Digits), c.Text) << c.Value;
    // NaN and infinities become upper-case words, and infinity keeps its sign.
    EXPECT_EQ(FloatToStrF(std::nan(""), ffFixed, 4, 2), "NAN");
    EXPECT_EQ(FloatToStrF(-std::numeric_limits<double>::infinity(), ffFixed, 4, 2), "-INF");
}

TEST(EngineFormat, ProgressIsUnsignedAndNeverDividesByZero) {
    // (150 - 100) / (300 - 100) gives 25 percent.
    EXPECT_FLOAT_EQ(ProgressPercent(150, 100, 300), 25.0f);
    EXPECT_FLOAT_EQ(ProgressPercent(300, 100, 300), 100.0f);
    // An empty or inverted range gives 0 rather than dividing by zero or by a wrapped difference.
    EXPECT_EQ(ProgressPercent(100, 100, 100), 0.0f);  // empty range
    EXPECT_EQ(ProgressPercent(50, 300, 100), 0.0f);   // inverted range
    // A position below the start counts as far beyond the end, as unsigned differences give.
    EXPECT_GT(ProgressPercent(99, 100, 300), 1e9f);
}

TEST(EngineFormat, SpeedKeepsThePreviousValueWhenNoTimePassed) {
    // With time passed, the previous value plays no part: 2200 over 0.5 s gives 8800. A zero or
    // negative time returns the previous value unchanged.
    EXPECT_FLOAT_EQ(MeasureSpeedKBs(0.0f, 2200, 0.5), 8800.0f);
    EXPECT_FLOAT_EQ(MeasureSpeedKBs(123.0f, 2200, 0.0), 123.0f);
    EXPECT_FLOAT_EQ(MeasureSpeedKBs(123.0f, 2200, -1.0), 123.0f);
}

TEST(EngineFormat, CdPositions) {
    // LBA 0 is two seconds in at 75 frames a second. 359849 + 150 = 359999 frames is 79:59:74. -1
    // is shown in hex as unsigned 32-bit.
    EXPECT_EQ(CdPositionText(0), "00:02:00 (0h)");
    EXPECT_EQ(CdPositionText(359849), "79:59:74 (57DA9h)");
    EXPECT_EQ(CdPositionText(-1), "00:01:74 (FFFFFFFFh)");
    EXPECT_EQ(CdPositionToLba(0, 2, 0), 0);
    EXPECT_EQ(CdPositionToLba(79, 59, 74), 359849);
    // 00:00:00 lies 150 frames before LBA 0.
    EXPECT_EQ(CdPositionToLba(0, 0, 0), -150);  // lead-in
}

class DriveHelpersTest : public SimDriveFixture {};

TEST_F(DriveHelpersTest, ScanSpeedIsMaximumForZeroAndTruncatedOtherwise) {
    Use("dvdwriter", "dvd+r");
    struct {
        float Speed;
        bool Dvd;
        uint16_t Sent;
    } cases[] = {{0.0f, false, 0xFFFF}, {7.9f, false, 7 * 176}, {2.0f, true, 2 * 1385},
                 {-1.0f, true, 0xFFFF}, {std::nanf(""), false, 0xFFFF}};
    for (const auto& c : cases) {
        // Speeds of 0, below 0 or NaN send 0xFFFF, the maximum. Others are truncated to whole X:
        // 7.9 on CD sends 7 * 176, and 2 on DVD sends 2 * 1385. Both speed fields of command 0xBB
        // carry the same value.
        SetScanSpeed(*device_, c.Speed, c.Dvd);
        const Cdb12 cdb = LastSent();
        EXPECT_EQ(cdb[0], 0xBB);
        EXPECT_EQ(cdb[2] << 8 | cdb[3], c.Sent) << c.Speed;
        EXPECT_EQ(cdb[4] << 8 | cdb[5], c.Sent) << c.Speed;
    }
}

TEST_F(DriveHelpersTest, FailureTextNamesTheCause) {
    Use("dvdwriter", "dvd+r");
    // EPERM from the platform leaves no sense data, so the text names the needed capability and
    // the device node.
    drive_->AddFault(SimFault::PlatformErrorAt(0xF3, 1, EPERM));
    EXPECT_FALSE(device_->VendorF30E(0x10));
    EXPECT_TRUE(FailedWithoutSense(*device_));
    const std::string denied = CommandFailureText(*device_);
    EXPECT_NE(denied.find("CAP_SYS_RAWIO"), std::string::npos) << denied;
    EXPECT_NE(denied.find("/dev/sgN"), std::string::npos) << denied;

    // With sense data, the failure text is the drive's sense text as it stands.
    drive_->AddFault(SimFault::SenseAt(0xF3, 1, 0x03, 0x11, 0x05));
    EXPECT_FALSE(device_->VendorF30E(0x10));
    EXPECT_FALSE(FailedWithoutSense(*device_));
    EXPECT_EQ(CommandFailureText(*device_), device_->GetSenseText());

    drive_->AddFault(SimFault::TimeOutAt(0xF3, 1));
    EXPECT_FALSE(device_->VendorF30E(0x10));
    EXPECT_EQ(CommandFailureText(*device_), "The drive did not answer in time.");
}

// A worker whose test is a function of the test's choosing.
class ScriptedThread : public EngineThread {
public:
    ScriptedThread(AtapiDevice* device, EngineReporter* reporter, std::function<void(ScriptedThread&)> body)
        : EngineThread(device, reporter), body_(std::move(body)) {}
    // Stopping and joining here lets a test leave scope while the body still runs.
    ~ScriptedThread() override { StopAndWait(); }
    using EngineThread::Fail;
    using EngineThread::SetLabel;
    using EngineThread::SetStatus;
    using EngineThread::ShowClosingStatus;
    using EngineThread::ShowFinalStatus;
    using EngineThread::Synchronize;

protected:
    // Runs on the worker thread, started by Start.
    void Execute() override { body_(*this); }

private:
    std::function<void(ScriptedThread&)> body_;
};

TEST(EngineThread, CompletionCarriesHowTheTestEnded) {
    // Any non-null drive object lets the test body run; these bodies send nothing.
    auto* someDrive = reinterpret_cast<AtapiDevice*>(alignof(AtapiDevice));
    struct Case {
        const char* Name;
        AtapiDevice* Device;
        std::function<void(ScriptedThread&)> Body;
        EngineOutcome Outcome;
        const char* Cause;
        std::vector<std::string> Statuses;
    } cases[] = {
        {"no drive", nullptr, [](ScriptedThread&) { FAIL(); }, EngineOutcome::Failed, "no drive", {}},
        {"done", someDrive, [](ScriptedThread& t) { t.ShowFinalStatus(); }, EngineOutcome::Finished, "", {"Done."}},
        {"cancelled", someDrive,
         [](ScriptedThread& t) {
             // A Terminate before ShowFinalStatus makes the final text "Cancelled." and the
             // outcome Cancelled.
             t.Terminate();
             t.ShowFinalStatus();
         },
         EngineOutcome::Cancelled, "Cancelled.", {"Cancelled."}},
        {"stopped with a closing text of its own", someDrive,
         [](ScriptedThread& t) {
             t.Terminate();
             // A closing text given while terminated becomes the cause, and its outcome is kept.
             t.ShowClosingStatus(EngineOutcome::Cancelled, "Disc is unformatted!");
         },
         EngineOutcome::Cancelled, "Disc is unformatted!", {"Disc is unformatted!"}},
        {"stopped without a closing text", someDrive, [](ScriptedThread& t) { t.Terminate(); },
         EngineOutcome::Cancelled, "", {}},
        {"a text after the closing one: the test went on", someDrive,
         [](ScriptedThread& t) {
             t.ShowClosingStatus(EngineOutcome::Finished, "Done.");
             // A status after the closing text means the test went on, so the earlier Finished no
             // longer holds and the Terminate gives Cancelled with no cause.
             t.SetStatus("Startup drive ...");
             t.Terminate();
         },
         EngineOutcome::Cancelled, "", {"Done.", "Startup drive ..."}},
        {"exception", someDrive,
         [](ScriptedThread& t) {
             t.SetStatus("Scanning ...");
             // An escaping exception ends the run Failed, with its message as the cause; statuses
             // already shown stay.
             throw std::runtime_error("list failure");
         },
         EngineOutcome::Failed, "list failure", {"Scanning ..."}},
        {"exception from a hand-over", someDrive,
         [](ScriptedThread& t) { t.Synchronize([] { throw 42; }); }, EngineOutcome::Failed, "unexpected error", {}},
        {"failure wins over the final text", someDrive,
         [](ScriptedThread& t) {
             // Fail fixes the outcome; the later final status still shows "Done." but leaves
             // Failed.
             t.Fail("02 3A 00");
             t.ShowFinalStatus();
         },
         EngineOutcome::Failed, "02 3A 00", {"Done."}},
    };
    for (const Case& c : cases) {
        RecordingReporter reporter;
        {
            // The inner scope destroys the worker before the checks, so the completion must have
            // arrived by the time WaitFor returned.
            ScriptedThread thread(c.Device, &reporter, c.Body);
            thread.Start();
            thread.WaitFor();
        }
        // Every path, including no drive and exceptions, ends in exactly one completion call.
        ASSERT_EQ(reporter.DoneCount, 1) << c.Name;
        EXPECT_EQ(reporter.Done->Outcome, c.Outcome) << c.Name;
        EXPECT_EQ(reporter.Done->Cause, c.Cause) << c.Name;
        EXPECT_EQ(reporter.Statuses, c.Statuses) << c.Name;
    }
}

// A reporter that throws from SetStatus: the worker goes on.
class ThrowingStatus : public RecordingReporter {
public:
    void SetStatus(const std::string&) override { throw std::runtime_error("status bar gone"); }
};

TEST(EngineThread, AStatusThatThrowsIsSwallowed) {
    ThrowingStatus reporter;
    auto* someDrive = reinterpret_cast<AtapiDevice*>(alignof(AtapiDevice));
    bool after = false;
    ScriptedThread thread(someDrive, &reporter, [&](ScriptedThread& t) {
        // The throw from the reporter is swallowed, so the body still reaches the next line and
        // the run ends Finished.
        t.SetStatus("Starting up drive ...");
        after = true;
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(after);
    EXPECT_EQ(reporter.Done->Outcome, EngineOutcome::Finished);
}

TEST(EngineThread, DestroyingARunningWorkerStopsAndJoinsIt) {
    RecordingReporter reporter;
    auto* someDrive = reinterpret_cast<AtapiDevice*>(alignof(AtapiDevice));
    std::atomic<bool> started{false};
    {
        // The body spins until terminated. Leaving the scope while it runs lets the destructor's
        // StopAndWait end it, which is reported as Cancelled.
        ScriptedThread thread(someDrive, &reporter, [&](ScriptedThread& t) {
            started = true;
            while (!t.Terminated()) std::this_thread::yield();
        });
        thread.Start();
        while (!started) std::this_thread::yield();
    }
    EXPECT_EQ(reporter.DoneCount, 1);
    EXPECT_EQ(reporter.Done->Outcome, EngineOutcome::Cancelled);
}

}  // namespace
}  // namespace velkor

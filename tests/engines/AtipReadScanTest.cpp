// The ATIP/ADIP scans that follow the reading pickup.
#include <gtest/gtest.h>

#include <cerrno>

#include "drive/AddressUtils.h"
#include "engines/EngineFormat.h"
#include "support/AtipFixture.h"

namespace velkor {
namespace {

// Fixture for the ATIP/ADIP read scan. UseCd and UseDvd load a drive and a blank disc whose
// pre-groove profile gives the errors, continuous errors and frames of each sample, as the tests
// read them back, plus zones with their own counts.
class AtipReadScan : public AtipFixture {
protected:
    void UseCd(PreGrooveProfile preGroove = {3, 1, 75, {}}) {
        DiscModel disc = *DiscProfile("cdr-blank");
        disc.PreGroove = std::move(preGroove);
        Use(*DriveProfile("cdrw"), disc);
    }
    void UseDvd(PreGrooveProfile preGroove = {2, 1, 64, {}}) {
        DiscModel disc = *DiscProfile("dvd+r-blank");
        disc.PreGroove = std::move(preGroove);
        Use(*DriveProfile("dvdwriter"), disc);
    }
    // The nth DF command with this sub-command (and first parameter) gets `answer`.
    void FailDf(uint8_t sub, int p1, int nth, SimAnswer answer) {
        // The counter is held in a shared_ptr so that every copy of the interceptor adds to the
        // same number; the nth matching command gets the answer, and every other command falls
        // through to the drive.
        auto seen = std::make_shared<int>(0);
        InterceptDf([=](SimDrive&, const ScsiRequest& r) -> std::optional<SimAnswer> {
            if (!IsDf(r, sub, p1) || ++*seen != nth) return std::nullopt;
            return answer;
        });
    }
    // Converts the virtual clock's ticks to seconds at 1e9 ticks per second.
    double VirtualSeconds() const { return double(machine_->Clock().Ticks()) / 1e9; }
    // A hook that the Run callback calls once the thread exists; cases set it so they can reach
    // thread_, and it is cleared between runs.
    std::function<void()> started_;
};

TEST_F(AtipReadScan, CdFirstSampleComesAtOrAfterTheStartPlus75AndAShortRangeEndsThere) {
    // Each start runs on a freshly loaded disc; a 100-sector range ends before a second sample
    // could come, so exactly one sample is taken.
    for (uint32_t start : {0u, 4500u, 20000u}) {
        UseCd();
        Prm.Speed = 8.0f;
        Run(start, start + 100);
        ASSERT_EQ(list_.size(), 1u) << start;
        EXPECT_GE(list_[0].LBA, int32_t(start + 75)) << start;
        EXPECT_LT(list_[0].LBA, int32_t(start + 375)) << start;
        EXPECT_EQ(list_[0].Frames, 75);
        // The scan starts where it was asked to, at the speed asked for.
        const Cdb12 seek = Sent(0xDF, 0xA0).front();
        const Msf at = Msf::FromLba(int(start));
        EXPECT_EQ(seek[3], BinToBCD(at.Minutes));
        EXPECT_EQ(seek[4], BinToBCD(at.Seconds));
        EXPECT_EQ(seek[5], BinToBCD(at.Frames));
        // Every speed command carries 8 × 176 = 1408 in bytes 2 and 3 for the 8x asked for.
        for (const Cdb12& speed : Sent(0xBB)) EXPECT_EQ(speed[2] << 8 | speed[3], 8 * 176);
        EXPECT_EQ(reporter_->Statuses.front(), "Starting up drive ...");
        EXPECT_EQ(reporter_->LastStatus(), "Done.");
        EXPECT_TRUE(EndedScanMode());
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Finished);
    }
}

TEST_F(AtipReadScan, CdSamplesAndLabels) {
    UseCd({3, 1, 75, {}});
    Prm.Speed = 16.0f;
    Run(0, 3000);
    ASSERT_GE(list_.size(), 20u);
    for (size_t i = 1; i < list_.size(); ++i) {
        EXPECT_GE(list_[i].LBA - list_[i - 1].LBA, 75);
        EXPECT_LT(list_[i].LBA - list_[i - 1].LBA, 375);
    }
    EXPECT_GE(list_.back().LBA + 75, 3000);
    const AtipSample& last = list_.back();
    EXPECT_EQ(last.Errors, 3);
    EXPECT_EQ(last.ContErrors, 1);
    // Current C1 is a percentage of frames, 3 / 75 × 100 = 4.0, while the average stays per sample
    // at 3.00.
    EXPECT_EQ(reporter_->LastOf(label::CurC1), "4.0");  // 3 errors in 75 frames
    EXPECT_EQ(reporter_->LastOf(label::CurC2), "1");
    EXPECT_EQ(reporter_->LastOf(label::AvgC1), "3.00");
    EXPECT_EQ(reporter_->LastOf(label::TotC1), std::to_string(3 * list_.size()));
    EXPECT_EQ(reporter_->LastOf(label::CurPos), CdPositionText(last.LBA));
    // Progress is the last LBA as a percentage of the 3000-sector range, with one decimal.
    EXPECT_EQ(reporter_->LastOf(label::Progress), FloatToStrF(last.LBA * 100.0 / 3000, ffFixed, 3, 1));
    // Each sample is handed over exactly once.
    EXPECT_EQ(reporter_->HandOvers, int(list_.size()));
    // The simulated pickup reads at the 16x asked for.
    EXPECT_NEAR(std::stod(reporter_->LastOf(label::CurSpeedX)), 16.0, 1.0);
    EXPECT_TRUE(reporter_->Points.empty());  // not real time
}

TEST_F(AtipReadScan, CdJumpWindowTakesLastPlus374AndSkipsLastPlus375OrBelowLast) {
    UseCd();
    // The wait for the start, a sample at 0 + 374, then 374 + 375, then a fall-back below the
    // last sample; afterwards the pickup reads on from where the last skip put it.
    ScriptPositions({0, 374, 749, 400}, false);
    Run(0, 2000);
    ASSERT_GE(list_.size(), 2u);
    EXPECT_EQ(list_[0].LBA, 374);
    // The second sample comes at least 75 past the second seek target 524, that is 374 + 225.
    EXPECT_GE(list_[1].LBA, 374 + 75 + 75 + 75);
    // ATIP addresses are shown with the 150-sector offset: 749 + 150 = 899 = 11 × 75 + 74.
    EXPECT_TRUE(reporter_->SawStatus("PUH Skipped ! ATIP Address = 00:11:74"));  // 749
    EXPECT_TRUE(reporter_->SawStatus("PUH Skipped ! ATIP Address = 00:07:25"));  // 400
    const auto seeks = Sent(0xDF, 0xA0);
    ASSERT_EQ(seeks.size(), 3u);
    // 00:07:74 is 7 × 75 + 74 − 150 = 449 = 374 + 75, and 00:08:74 is 524 = 449 + 75, so the
    // second skip counts from the first seek's target.
    const uint8_t to449[] = {0x00, 0x07, 0x74}, to524[] = {0x00, 0x08, 0x74};  // last + 75 each time
    EXPECT_TRUE(std::equal(to449, to449 + 3, seeks[1].begin() + 3));
    EXPECT_TRUE(std::equal(to524, to524 + 3, seeks[2].begin() + 3));
    EXPECT_EQ(reporter_->LastStatus(), "Done.");
}

TEST_F(AtipReadScan, DvdJumpWindow80SeeksOn16AndRearms) {
    UseDvd();
    // 0x104F is 79 past the start and is kept; 0x104F + 80 = 0x109F falls outside the 80-sector
    // window.
    ScriptPositions({0x1000 + 79, 0x104F + 80}, true);
    Run(0x1000, 0x1200);
    ASSERT_GE(list_.size(), 2u);
    EXPECT_EQ(list_[0].LBA, 0x104F);
    EXPECT_GE(list_[1].LBA, 0x105F + 16);
    EXPECT_EQ(list_[0].Frames, 64);
    EXPECT_TRUE(reporter_->SawStatus("PUH Skipped ! ADIP Address = 109F"));
    const auto df = Sent(0xDF);
    const auto seek = std::find_if(df.begin(), df.end(), [](const Cdb12& c) {
        // The seek after the skip goes to 0x104F + 16 = 0x105F, written as 00 10 5F in bytes 3 to
        // 5.
        return c[1] == 0xA0 && c[3] == 0x00 && c[4] == 0x10 && c[5] == 0x5F;
    });
    ASSERT_NE(seek, df.end());
    ASSERT_NE(seek + 1, df.end());
    // The command right after that seek is DF 98 01, which arms sampling again.
    EXPECT_EQ((*(seek + 1))[1], 0x98);  // the next sample is armed again
    EXPECT_EQ((*(seek + 1))[2], 0x01);
    // DVD positions are shown as a hexadecimal LBA with an h suffix.
    EXPECT_EQ(reporter_->LastOf(label::CurPos), Format("%Xh", unsigned(list_.back().LBA)));
}

TEST_F(AtipReadScan, AdipReadOfAWrittenDvdAtMaxKeepsUpWhenEachHandOverTakesTheWindowsTime) {
    // In the program the worker waits for the window's thread to take each sample's labels,
    // after whatever the window had queued before them: the gap between two polls grows by that
    // much, and the pickup moves on meanwhile. A drive that moved further than the jump window in that
    // gap would make every sample a skip and a seek back, and the read would take hours.
    constexpr double kHandOverSeconds = 0.02;
    for (const char* discName : {"dvd-r", "dvd+r-closed"}) {
        SCOPED_TRACE(discName);
        Use(*DriveProfile("dvdwriter"), *DiscProfile(discName));
        const uint32_t rawSize = device_->GetCapacity();  // the range Auto Detect measures
        Prm.Speed = 0.0f;
        // Each hand-over advances the virtual clock by the window's share, so the pickup runs on
        // while the worker waits.
        Run(0, rawSize, [this](AtipThread&) {
            reporter_->OnHandOver = [this] { machine_->Clock().AdvanceSeconds(kHandOverSeconds); };
        });
        EXPECT_EQ(reporter_->LastStatus(), "Done.");
        EXPECT_FALSE(std::any_of(reporter_->Statuses.begin(), reporter_->Statuses.end(),
                                 [](const std::string& s) { return s.rfind("PUH Skipped", 0) == 0; }));
        // Any skip would add a seek beyond these two.
        EXPECT_EQ(Sent(0xDF, 0xA0).size(), 2u);  // the preparation's seeks only
        ASSERT_FALSE(list_.empty());
        // The last sample lies within 16 sectors of the measured capacity.
        EXPECT_GE(list_.back().LBA + 16, int32_t(rawSize));
    }
}

TEST_F(AtipReadScan, LivePointsReachTheReporterInOrderOnlyInRealTime) {
    UseDvd({2, 1, 64, {{0x1100, 0x1180, 16, 5}}});
    Prm.RealTime = 1;
    Prm.Color1 = 0x00FF00;
    Prm.Color2 = 0xFF0000;
    Run(0x1000, 0x1400);
    ASSERT_GE(list_.size(), 4u);
    // Each sample gives two points: the error percent first, then the continuous errors.
    ASSERT_EQ(reporter_->Points.size(), 2 * list_.size());
    for (size_t i = 0; i < list_.size(); ++i) {
        const auto& error = reporter_->Points[2 * i];
        const auto& cont = reporter_->Points[2 * i + 1];
        const std::string text = Format("%Xh", unsigned(list_[i].LBA));
        EXPECT_EQ(error.Series, 1);
        EXPECT_FLOAT_EQ(float(error.Value), AtipThread::ErrorPercentOf(list_[i].Errors, list_[i].Frames));
        EXPECT_EQ(error.Text, text);
        EXPECT_EQ(error.Color, 0x00FF00u);
        EXPECT_EQ(cont.Series, 2);
        EXPECT_EQ(cont.Value, list_[i].ContErrors);
        EXPECT_EQ(cont.Text, text);
        EXPECT_EQ(cont.Color, 0xFF0000u);
    }
    // The zone from 0x1100 to 0x1180 makes at least one sample carry its 16 errors.
    EXPECT_TRUE(std::any_of(list_.begin(), list_.end(), [](const AtipSample& s) { return s.Errors == 16; }));

    Prm.RealTime = 0;
    Run(0x1000, 0x1400);
    EXPECT_FALSE(list_.empty());
    // With RealTime at 0, the same scan sends no points.
    EXPECT_TRUE(reporter_->Points.empty());
}

TEST_F(AtipReadScan, EveryExitAfterArmingEndsTheScanModeAndSaysWhy) {
    const SimAnswer mediumError = SimAnswer::Check(0x03, 0x11, 0x00);
    const std::string mediumText = AtapiDevice::FormatSense(0x03, 0x11, 0x00);
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        bool Dvd;
        bool Armed;          // DF 01 01 expected at the end
        std::string Status;  // the last status: the final text or the failure's cause
        EngineOutcome Outcome;
    };
    // Each case breaks one step of the scan; every failure answers with a medium error except the
    // refused seek, which has its own sense text.
    const Case cases[] = {
        {"end of the range", [] {}, false, true, "Done.", EngineOutcome::Finished},
        {"stop request",
         [this] { started_ = [this] { reporter_->OnHandOver = [this] { thread_->Terminate(); }; }; },
         false, true, "Cancelled.", EngineOutcome::Cancelled},
        {"arming refused", [&, this] { FailDf(0x98, 0x01, 1, mediumError); }, false, true, mediumText,
         EngineOutcome::Failed},
        {"position unreadable", [&, this] { FailDf(0x82, 0x09, 2, mediumError); }, false, true,
         mediumText, EngineOutcome::Failed},
        {"counters unreadable", [&, this] { FailDf(0x82, 0x05, 1, mediumError); }, true, true,
         mediumText, EngineOutcome::Failed},
        {"next sample not armed", [&, this] { FailDf(0x98, 0x01, 2, mediumError); }, true, true,
         mediumText, EngineOutcome::Failed},
        {"seek after a skip refused",
         [&, this] {
             // Position 9000 lies beyond the window after the start, so the scan skips and seeks;
             // the second seek is refused, the first being the seek to the start.
             ScriptPositions({0, 9000}, false);
             FailDf(0xA0, -1, 2, SimAnswer::Check(0x05, 0x21, 0x00));
         },
         false, true, AtapiDevice::FormatSense(0x05, 0x21, 0x00), EngineOutcome::Failed},
        {"scan mode refused before arming", [&, this] { FailDf(0x01, 0x00, 1, mediumError); }, false,
         false, mediumText, EngineOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Dvd)
            UseDvd();
        else
            UseCd();
        // The previous case's hook is cleared before this case arranges its own.
        started_ = nullptr;
        c.Arrange();
        // CD cases scan 0 to 3000 and DVD cases 0x1000 to 0x1400; the callback runs started_ once
        // the thread exists.
        Run(c.Dvd ? 0x1000 : 0, c.Dvd ? 0x1400 : 3000, [this](AtipThread&) {
            if (started_) started_();
        });
        // Armed is false only when DF 01 00 itself was refused, since scan mode was then never
        // entered.
        EXPECT_EQ(EndedScanMode(), c.Armed);
        EXPECT_EQ(reporter_->LastStatus(), c.Status);
        EXPECT_EQ(reporter_->Done->Outcome, c.Outcome);
        if (c.Outcome == EngineOutcome::Failed) {
            // A failure's cause is the same text as its last status.
            EXPECT_EQ(reporter_->Done->Cause, c.Status);
        }
    }
}

TEST_F(AtipReadScan, AVendorCommandRefusedForLackOfPermissionNamesIt) {
    UseCd();
    // The fault makes the platform answer DF commands with EPERM instead of a sense.
    drive_->AddFault(SimFault::PlatformErrorAt(0xDF, 12, EPERM));
    Run(0, 3000);
    EXPECT_NE(reporter_->LastStatus().find("CAP_SYS_RAWIO"), std::string::npos) << reporter_->LastStatus();
    EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
}

TEST_F(AtipReadScan, AUnitCountOfZeroGivesZeroPercent) {
    UseDvd({5, 2, 0, {}});
    Run(0x1000, 0x1100);
    ASSERT_FALSE(list_.empty());
    // With zero frames the percentage comes out as 0.0 rather than dividing by zero, and the scan
    // still finishes.
    EXPECT_EQ(list_[0].Frames, 0);
    EXPECT_EQ(list_[0].Errors, 5);
    EXPECT_EQ(reporter_->LastOf(label::CurC1), "0.0");
    EXPECT_EQ(reporter_->LastStatus(), "Done.");
}

TEST_F(AtipReadScan, WaitsOfTheCdScanEndByTheClockOrAStop) {
    struct Case {
        const char* Name;
        uint8_t Seconds;  // the seconds field the pickup keeps reporting
        int StopAfterPolls;
        const char* Status;
    };
    // Seconds 0x00 keeps the pickup at 00:00:00, before 00:02:00 where LBA 0 starts, so the start
    // is never reached; 0x02 reports exactly the start but never moves on.
    const Case cases[] = {
        {"never reaches the start", 0x00, 0, AtipThread::kStartNotReached},
        {"stopped while waiting for the start", 0x00, 10, "Cancelled."},
        {"stops moving", 0x02, 0, AtipThread::kPickupStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UseCd();
        // Counts position polls across copies of the interceptor; each poll costs 0.01 virtual
        // seconds.
        auto polls = std::make_shared<int>(0);
        InterceptDf([this, c, polls](SimDrive&, const ScsiRequest& r) -> std::optional<SimAnswer> {
            if (!IsDf(r, 0x82, 0x09)) return std::nullopt;
            if (++*polls == c.StopAfterPolls) thread_->Terminate();
            SimAnswer a = Reply(r, {0x00, c.Seconds, 0x00});
            a.Seconds = 0.01;
            return a;
        });
        const double before = VirtualSeconds();
        Run(0, 3000);
        EXPECT_EQ(reporter_->LastStatus(), c.Status);
        EXPECT_TRUE(EndedScanMode());
        EXPECT_TRUE(list_.empty());
        // Only runs that are not stopped wait out the clock, and the whole wait must fall between
        // kStartWaitSeconds and two seconds more.
        if (!c.StopAfterPolls) {
            EXPECT_GE(VirtualSeconds() - before, AtipThread::kStartWaitSeconds);
            EXPECT_LT(VirtualSeconds() - before, AtipThread::kStartWaitSeconds + 2);
        }
    }
}

TEST_F(AtipReadScan, SkippingOnEndsAtTheEndOfTheRange) {
    UseCd();
    InterceptDf([](SimDrive&, const ScsiRequest& r) -> std::optional<SimAnswer> {
        if (!IsDf(r, 0x82, 0x09)) return std::nullopt;
        return Reply(r, {0x60, 0x02, 0x00});  // far beyond every window
    });
    Run(0, 3000);
    EXPECT_TRUE(list_.empty());
    // Each skip seeks 75 further, so a 3000-sector range allows at most one seek to the start plus
    // 3000 / 75 = 40 more.
    EXPECT_LE(Sent(0xDF, 0xA0).size(), 1u + 3000 / 75);
    EXPECT_EQ(reporter_->LastStatus(), "Done.");
    EXPECT_TRUE(EndedScanMode());
}

}  // namespace
}  // namespace velkor

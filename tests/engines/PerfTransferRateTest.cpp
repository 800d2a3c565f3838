#include <gtest/gtest.h>

#include <numeric>

#include "engines/EngineFormat.h"
#include "engines/PerfFixture.h"

namespace velkor {
namespace {

constexpr uint8_t kSeek = 0x2B;
constexpr uint8_t kRead10 = 0x28;

class PerfReadRate : public PerfFixture {
protected:
    // The rate curve's points: the start point first.
    std::vector<std::string> PointTexts() const {
        std::vector<std::string> texts;
        for (const auto& p : reporter_->Points) texts.push_back(p.Text);
        return texts;
    }
    std::vector<double> PointValues() const {
        std::vector<double> values;
        for (const auto& p : reporter_->Points) values.push_back(p.Value);
        return values;
    }
};

// Speeds that change exactly where the timed runs begin show which sectors each run measured.
TEST_F(PerfReadRate, PointsMeasureTheLastStretchOfEachMinuteOrTwentyFiveMiB) {
    struct Case {
        const char* Name;
        DiscModel Disc;
        std::vector<sim::SpeedProfile::Step> Zones;
        std::vector<uint32_t> Runs;  // first sector of each timed run
        uint32_t RunBlocks;
        std::vector<std::string> Labels;
        std::vector<double> X;
    } cases[] = {
        {"CD", PressedDisc(20000),
         {{0, 1500}, {3750, 3000}, {4500, 1500}, {8250, 4500}, {9000, 1500}, {12750, 6000}, {13500, 1500}},
         {25, 3750, 8250, 12750, 17250}, 750, {"00", "01", "02", "03", "04"}, {10, 20, 30, 40, 10}},
        {"DVD", PressedDisc(30000, 15000),
         {{0, 6750}, {10880, 13500}, {12800, 6750}, {23680, 20250}, {25600, 6750}},
         {32, 10880, 23680}, 1920, {"0.00G", "0.02G", "0.05G"}, {5, 10, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DriveModel drive = *DriveProfile("dvdwriter");
        (c.Disc.IsDvd() ? drive.Control.DvdRead : drive.Control.CdRead) = sim::SpeedProfile::Zoned(c.Zones);
        Use(drive, c.Disc);
        PerfParam p = Kind(ptTxRate);
        p.EndLBA = c.Disc.Capacity;
        p.Color = 0x123456;
        auto t = Run(p);

        EXPECT_EQ(LbasOf(kSeek), c.Runs);
        EXPECT_EQ(PointTexts(), c.Labels);
        ASSERT_EQ(PointValues().size(), c.X.size());
        for (size_t i = 0; i < c.X.size(); ++i) EXPECT_NEAR(PointValues()[i], c.X[i], 1e-3) << i;
        EXPECT_EQ(reporter_->Points.back().Color, 0x123456u);
        EXPECT_EQ(reporter_->Points.back().Series, 1);
        // The average leaves the start point out; the end is the latest counted point.
        const double avg = std::accumulate(c.X.begin() + 1, c.X.end(), 0.0) / (c.X.size() - 1);
        EXPECT_NEAR(t->AvgX, avg, 1e-3);
        EXPECT_FLOAT_EQ(t->TxStartX, c.X.front());
        EXPECT_FLOAT_EQ(t->TxEndX, c.X.back());
        EXPECT_EQ(reporter_->LastOf(label::TxAvg), FloatToStrF(avg, ffFixed, 3, 1));
        EXPECT_EQ(reporter_->LastOf(label::TxEnd), FloatToStrF(c.X.back(), ffFixed, 3, 1));
        EXPECT_EQ(reporter_->LastStatus(), "Done.");
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Finished);
        // Every read stayed on the disc; the progress ended near the end of the disc.
        for (uint32_t lba : LbasOf(kRead10)) EXPECT_LT(lba, c.Disc.Capacity);
        EXPECT_GT(t->Progress, 80.0f);
        EXPECT_LE(t->Progress, 100.0f);
    }
}

TEST_F(PerfReadRate, ADriveThatReadsBeyondTheEndStopsAtTheDiscsCapacity) {
    DiscModel disc = PressedDisc(20000);
    disc.ReadsPastEnd = true;
    Use(*DriveProfile("cdrw"), disc);
    Run(Kind(ptTxRate));
    for (uint32_t lba : LbasOf(kRead10)) EXPECT_LE(lba + 25, 20000u);
    EXPECT_EQ(reporter_->Points.size(), 5u);
    EXPECT_EQ(reporter_->LastStatus(), "Done.");
}

TEST_F(PerfReadRate, AnEmptyProgressRangeShowsZero) {
    Use(*DriveProfile("cdrw"), PressedDisc(20000));
    Run(Kind(ptTxRate));  // EndLBA 0
    for (const std::string& text : reporter_->TextsOf(label::Progress)) EXPECT_EQ(text, "0.0");
}

TEST_F(PerfReadRate, FailuresShowTheirCauseAndAStopShowsCancelledWithoutAPoint) {
    struct Case {
        const char* Name;
        std::optional<SimFault> Fault;
        int StopAtPoint;  // 0: no stop
        std::string Status;
        size_t Points;
        EngineOutcome Outcome;
    } cases[] = {
        {"warm-up read", SimFault::SenseAt(kRead10, 40, 0x03, 0x11, 0x00), 0, "031100", 0, EngineOutcome::Failed},
        // Taken out halfway: the drive did not reach the end of the disc.
        {"disc ejected", SimFault::EjectAt(kRead10, 600), 0, "023A00", 2, EngineOutcome::Failed},
        {"no permission", SimFault::PlatformErrorAt(kRead10, 700, EPERM), 0, "CAP_SYS_RAWIO", 3,
         EngineOutcome::Failed},
        {"start run", SimFault::SenseAt(kRead10, 280, 0x04, 0x00, 0x00), 0, "040000", 0, EngineOutcome::Failed},
        // An unreadable stretch ends the curve as the end of the disc does.
        {"medium error", SimFault::SenseAt(kRead10, 700, 0x03, 0x11, 0x00), 0, "Done.", 3, EngineOutcome::Finished},
        {"stopped", std::nullopt, 2, "Cancelled", 2, EngineOutcome::Cancelled},
    };
    // The spin-up reads first: the faults count the test's own reads.
    Use(*DriveProfile("cdrw"), PressedDisc(20000));
    Run(Kind(5));
    const int spinUpReads = drive_->CountOf(kRead10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(*DriveProfile("cdrw"), PressedDisc(20000));
        if (c.Fault) {
            SimFault fault = *c.Fault;
            fault.At += spinUpReads;
            drive_->AddFault(fault);
        }
        onHandOver_ = [&](PerfThread& t) {
            if (c.StopAtPoint && reporter_->Points.size() == size_t(c.StopAtPoint)) t.Terminate();
        };
        Run(Kind(ptTxRate));
        onHandOver_ = nullptr;
        EXPECT_NE(reporter_->LastStatus().find(c.Status), std::string::npos) << reporter_->LastStatus();
        EXPECT_EQ(reporter_->Points.size(), c.Points);
        EXPECT_EQ(reporter_->Done->Outcome, c.Outcome);
        // Only a curve that reached its end shows an end rate.
        const size_t endTexts = c.Outcome == EngineOutcome::Finished ? 2 : 1;
        EXPECT_EQ(reporter_->TextsOf(label::TxEnd).size(), endTexts);
    }
}

}  // namespace
}  // namespace velkor

#include <gtest/gtest.h>

#include <algorithm>

#include "engines/DiscWriting.h"
#include "engines/PerfFixture.h"

namespace velkor {
namespace {

constexpr uint8_t kWrite10 = 0x2A;
constexpr uint8_t kSetCdSpeed = 0xBB;
constexpr uint8_t kSyncCache = 0x35;
constexpr uint8_t kClose = 0x5B;
constexpr uint8_t kFormatUnit = 0x04;
constexpr uint8_t kModeSelect = 0x55;

// A blank disc of the given profile cut to `blocks` blocks, so a test writes it to its end.
DiscModel SmallBlank(const char* profile, uint32_t blocks) {
    DiscModel d = *DiscProfile(profile);
    d.Capacity = blocks;
    d.Tracks.back().Size = d.Tracks.back().FreeBlocks = blocks - d.Tracks.back().Start;
    return d;
}

class PerfWriteRate : public PerfFixture {
protected:
    static PerfParam Write() {
        PerfParam p = Kind(ptTxRate);
        p.WriteMode = 1;
        p.WriteConfirmed = true;
        return p;
    }
    std::vector<std::string> PointTexts() const {
        std::vector<std::string> texts;
        for (const auto& p : reporter_->Points) texts.push_back(p.Text);
        return texts;
    }
    // The closing: the cache flushed, the track(s) and the session closed.
    bool Closed() const {
        const auto log = drive_->Log();
        const auto sync = std::find_if(log.begin(), log.end(), [](const SimCommand& c) { return c.Cdb[0] == kSyncCache; });
        return sync != log.end() && std::count_if(sync, log.end(), [](const SimCommand& c) { return c.Cdb[0] == kClose; }) >= 2;
    }
};

// Write speeds that change exactly where the timed runs begin and end show which sectors each
// run wrote.
TEST_F(PerfWriteRate, PointsMeasureTheLastStretchOfEachPointAfterTheFirstAddress) {
    struct Case {
        const char* Name;
        DiscModel Disc;
        uint32_t Nwa;
        std::vector<sim::SpeedProfile::Step> Zones;  // relative to the first address
        std::vector<std::string> Labels;
        std::vector<double> X;
    } cases[] = {
        {"CD-R", SmallBlank("cdr-blank", 10000), 0,
         {{0, 1500}, {750, 3000}, {1500, 1500}, {3750, 4500}, {4500, 1500}, {8250, 6000}, {9000, 1500}},
         {"00", "01", "02"}, {20, 30, 40}},
        {"DVD+R", SmallBlank("dvd+r-blank", 27000), 0,
         {{0, 6750}, {1920, 13500}, {3840, 6750}, {10880, 20250}, {12800, 6750}, {23680, 27000}, {25600, 6750}},
         {"0.00G", "0.02G", "0.05G"}, {10, 15, 20}},
        // Written from its start whatever it holds.
        {"DVD+RW", *DiscProfile("dvd+rw"), 0, {{0, 6750}, {1920, 13500}, {3840, 6750}},
         {"0.00G", "0.02G"}, {10, 5}},
        // The position counts from the start of the disc, the points from the first address.
        {"appendable DVD+R", *DiscProfile("dvd+r"), 1000000,
         {{0, 6750}, {1920, 13500}, {3840, 6750}, {10880, 20250}, {12800, 6750}},
         {"1.91G", "1.93G"}, {10, 15}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DriveModel drive = *DriveProfile("dvdwriter");
        for (auto& z : c.Zones) z.StartLba += c.Nwa;
        (c.Disc.IsDvd() ? drive.Control.DvdWrite : drive.Control.CdWrite) = sim::SpeedProfile::Zoned(c.Zones);
        Use(drive, c.Disc);
        // A long test stops after the points the case looks at.
        onHandOver_ = [&](PerfThread& t) {
            if (reporter_->Points.size() == c.Labels.size()) t.Terminate();
        };
        auto t = Run(Write());
        onHandOver_ = nullptr;

        EXPECT_EQ(LbasOf(kWrite10).front(), c.Nwa);
        ASSERT_EQ(PointTexts(), c.Labels);
        for (size_t i = 0; i < c.X.size(); ++i) EXPECT_NEAR(reporter_->Points[i].Value, c.X[i], 1e-3) << i;
        EXPECT_NEAR(t->AvgX, c.X.size() > 2 ? (c.X[1] + c.X[2]) / 2 : c.X[1], 1e-3);
        EXPECT_TRUE(Closed());
    }
}

TEST_F(PerfWriteRate, AWriteToTheEndClosesTheDiscAndEndsDone) {
    Use(*DriveProfile("cdrw"), SmallBlank("cdr-blank", 10000));
    Run(Write());
    const std::vector<uint32_t> writes = LbasOf(kWrite10);
    EXPECT_GE(writes.back(), 9900u);  // written until the drive refused to go beyond the disc
    EXPECT_TRUE(Closed());
    EXPECT_EQ(reporter_->Statuses.back(), "Done.");
    EXPECT_EQ(reporter_->Statuses[reporter_->Statuses.size() - 2], "Closing ...");
    EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Finished);
    EXPECT_EQ(drive_->Disc().Status, DiscStatus::Complete);
}

TEST_F(PerfWriteRate, AStopRequestStillClosesAndShowsCancelledWithAPoint) {
    Use(*DriveProfile("dvdwriter"), SmallBlank("dvd+r-blank", 100000));
    onHandOver_ = [&](PerfThread& t) {
        if (reporter_->Points.size() == 2) t.Terminate();
    };
    Run(Write());
    EXPECT_TRUE(Closed());
    EXPECT_EQ(reporter_->LastStatus(), "Cancelled.");
    EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Cancelled);
}

// A stop before the first block leaves the disc blank: nothing is flushed or closed, since a blank
// disc refuses a close and the test would end with the drive's refusal. A stop after it closes
// what was written.
TEST_F(PerfWriteRate, AStopBeforeTheFirstBlockClosesNothingAndOneAfterItClosesWhatWasWritten) {
    struct Case {
        const char* Name;
        const char* Disc;
        SimMatch StopIn;  // the stop is asked while the drive runs this command
        int At;
        bool Busy;  // the drive answers every write "long write in progress"
        bool Written;
    } cases[] = {
        {"CD-R, while the write mode is set", "cdr-blank", {kModeSelect}, 1, false, false},
        {"CD-R, during the first write", "cdr-blank", {kWrite10}, 1, false, true},
        {"DVD+R, while the write mode is set", "dvd+r-blank", {kModeSelect}, 1, false, false},
        {"DVD+R, during the first write", "dvd+r-blank", {kWrite10}, 1, false, true},
        {"DVD+R, while the first write waits for the drive", "dvd+r-blank", {kWrite10}, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(*DriveProfile("dvdwriter"), SmallBlank(c.Disc, 100000));
        if (c.Busy) drive_->AddFault(SimFault::SenseTimes(kWrite10, 1, SimFault::kForever, 0x02, 0x04, 0x08));
        drive_->AddHook({c.StopIn, c.At, [this] { thread_->Terminate(); }});
        Run(Write());
        EXPECT_EQ(reporter_->LastStatus(), "Cancelled.");
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Cancelled);
        const auto log = drive_->Log();
        const auto firstWrite = std::find_if(log.begin(), log.end(), [](const SimCommand& cmd) { return cmd.Cdb[0] == kWrite10; });
        EXPECT_TRUE(std::none_of(log.begin(), firstWrite, [](const SimCommand& cmd) {
            return cmd.Cdb[0] == kSyncCache || cmd.Cdb[0] == kClose;
        }));
        if (c.Written) {
            EXPECT_TRUE(Closed());
            EXPECT_NE(drive_->Disc().Status, DiscStatus::Blank);
        } else {
            EXPECT_EQ(drive_->CountOf(kSyncCache), 0);
            EXPECT_EQ(drive_->CountOf(kClose), 0);
            EXPECT_EQ(drive_->Disc().Status, DiscStatus::Blank);
        }
    }
}

TEST_F(PerfWriteRate, ATestWriteRecordsNothing) {
    Use(*DriveProfile("cdrw"), SmallBlank("cdr-blank", 10000));
    PerfParam p = Write();
    p.TestWrite = 1;
    Run(p);
    EXPECT_GT(LbasOf(kWrite10).size(), 300u);
    EXPECT_EQ(drive_->Disc().Status, DiscStatus::Blank);
    EXPECT_TRUE(drive_->Disc().Tracks.front().Blank);
}

TEST_F(PerfWriteRate, NothingIsWrittenWithoutConfirmationOrAWritableAddress) {
    struct Case {
        const char* Name;
        const char* Disc;
        bool Confirmed;
        std::string Status;
    } cases[] = {
        {"not confirmed, DVD+RW", "dvd+rw-blank", false, kNotConfirmed},
        {"not confirmed, CD-R", "cdr-blank", false, kNotConfirmed},
        {"closed CD-R", "cdr", true, kNoWritableAddress},
        // A closed DVD-R reports no address either: it is never written at LBA FFFFFFFFh.
        {"closed DVD-R", "dvd-r", true, kNoWritableAddress},
        // Open, but the drive gives no address: never written at LBA 0.
        {"CD-R written to its end, not closed", "cdr-full-open", true, kNoWritableAddress},
        {"DVD+R whose last track a cut burn damaged", "dvd+r-damaged", true, kNoWritableAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use("dvdwriter", c.Disc);
        PerfParam p = Write();
        p.WriteConfirmed = c.Confirmed;
        Run(p);
        for (uint8_t opcode : {kWrite10, kFormatUnit, kModeSelect, kClose}) EXPECT_EQ(drive_->CountOf(opcode), 0) << int(opcode);
        EXPECT_EQ(reporter_->LastStatus(), c.Status);
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
    }
}

TEST_F(PerfWriteRate, FailuresNameTheirCauseAndCloseWhatWasWritten) {
    struct Case {
        const char* Name;
        SimFault Fault;
        std::string Status;
        bool Closes;
    } cases[] = {
        {"speed before writing", SimFault::SenseAt(kSetCdSpeed, 1, 0x05, 0x24, 0x00), "052400", false},
        // The speed set after the warm-up writes: what was written is closed.
        {"speed after writing", SimFault::SenseAt(kSetCdSpeed, 3, 0x05, 0x24, 0x00), "052400", true},
        {"warm-up write", SimFault::SenseAt(kWrite10, 5, 0x03, 0x0C, 0x00), "030C00", true},
        // A write error in the measuring loop is no end of the disc.
        {"write error in the loop", SimFault::SenseAt(kWrite10, 200, 0x03, 0x0C, 0x00), "030C00", true},
        {"disc taken out", SimFault::EjectAt(kWrite10, 200), "023A00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(*DriveProfile("cdrw"), SmallBlank("cdr-blank", 10000));
        drive_->AddFault(c.Fault);
        Run(Write());
        EXPECT_NE(reporter_->LastStatus().find(c.Status), std::string::npos) << reporter_->LastStatus();
        EXPECT_EQ(drive_->CountOf(kSyncCache), 1);
        EXPECT_EQ(drive_->CountOf(kClose) > 0, c.Closes);
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
    }
}

TEST_F(PerfWriteRate, ABusyDvdWriterIsWaitedForWithinBounds) {
    struct Case {
        const char* Name;
        int BusyFrom, BusyUntil;  // writes the drive answers "long write in progress"
        int StopAt;               // 0: no stop request
        std::string Status;
    } cases[] = {
        {"busy three times", 10, 13, 0, "Done."},
        {"busy for good", 10, 1 << 30, 0, "020408"},
        {"stopped while busy", 10, 1 << 30, 40, "Cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(*DriveProfile("dvdwriter"), SmallBlank("dvd+r-blank", 30000));
        PerfThread* running = nullptr;
        onHandOver_ = [&](PerfThread& t) { running = &t; };
        int writes = 0;
        drive_->Handle(kWrite10, [&, write = drive_->HandlerFor(kWrite10)](SimDrive& d, const ScsiRequest& r) {
            ++writes;
            if (writes == c.StopAt && running) running->Terminate();
            if (writes >= c.BusyFrom && writes < c.BusyUntil) return SimAnswer::Check(0x02, 0x04, 0x08);
            return write(d, r);
        });
        const int64_t start = machine_->Clock().Ticks();
        Run(Write());
        onHandOver_ = nullptr;
        EXPECT_NE(reporter_->LastStatus().find(c.Status), std::string::npos) << reporter_->LastStatus();
        // At most a minute of retries, then the closing.
        EXPECT_LT(machine_->Clock().Ticks() - start, int64_t{200} * 1'000'000'000);
        EXPECT_TRUE(Closed());
    }
}

TEST_F(PerfWriteRate, ADvdMinusRwIsFormattedWhenUnformattedOrFull) {
    // The blank sequential disc is not formatted; the written one has no address left.
    for (const char* name : {"dvd-rw-seq", "dvd-rw"}) {
        SCOPED_TRACE(name);
        DiscModel disc = *DiscProfile(name);
        disc.Capacity = 30000;
        Use(*DriveProfile("dvdwriter"), disc);
        Run(Write());
        EXPECT_EQ(drive_->CountOf(kFormatUnit), 1);
        EXPECT_EQ(reporter_->LastStatus(), "Done.");
        EXPECT_GT(drive_->CountOf(kWrite10), 0);
    }
}

}  // namespace
}  // namespace velkor

#include <cerrno>

#include "engines/BlerScanFixture.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

constexpr int kDf01Stop = 0xDF0101;
constexpr int kStopUnit = 0x1B;
// Session 2 of "cdr-multisession": session 1 holds 100000 blocks, then the first gap.
constexpr int32_t kSession2 = 100000 + 11400;

class BlerCdScan : public BlerScanFixture {};

// The two CD scans: DF polling on a drive with its own scan, F3 0E on a DVD-ROM reader.
struct CdDrive {
    const char* Drive;
    SimMatch Poll;  // the position poll
    int Closing;    // the closing command
};
const CdDrive kCdDrives[] = {{"dvdwriter", {0xDF, 0x82, 0x09}, kDf01Stop}, {"dvdrom", {0xF3, 0x0E}, kStopUnit}};

TEST_F(BlerCdScan, KnownZonesGiveSamplesEvery75SectorsWithTheirCounts) {
    for (const CdDrive& cd : kCdDrives) {
        SCOPED_TRACE(cd.Drive);
        Use(cd.Drive, "cdr");  // C1 2 / C2 0; 35 / 2 from 200000 to 230000
        Run(Param(199500, 201000));
        ASSERT_GE(cd_.size(), 19u);
        EXPECT_EQ(cd_.front().LBA, 199500);
        for (size_t i = 1; i < cd_.size(); ++i) EXPECT_EQ(cd_[i].LBA - cd_[i - 1].LBA, 75) << i;
        EXPECT_GE(cd_.back().LBA + 75, 201000);
        int64_t c1 = 0, c2 = 0;
        for (const BlerSample& s : cd_) {
            const bool zone = s.LBA >= 200000;
            EXPECT_EQ(s.Count1, zone ? 35 : 2) << s.LBA;
            EXPECT_EQ(s.Count2, zone ? 2 : 0) << s.LBA;
            c1 += s.Count1;
            c2 += s.Count2;
        }
        EXPECT_EQ(samples_.load(), static_cast<int>(cd_.size()));
        EXPECT_EQ(errors_.load(), 0);
        EXPECT_EQ(Outcome(), EngineOutcome::Finished);
        EXPECT_EQ(reporter_.Statuses, (std::vector<std::string>{"Starting up drive ...", "Scanning ...", "Done."}));
        EXPECT_EQ(Tail(1), std::vector<int>{cd.Closing});
        // One hand-over per sample; the last one wrote every label.
        EXPECT_EQ(reporter_.HandOvers, static_cast<int>(cd_.size()));
        EXPECT_EQ(reporter_.LastOf(label::TotC1), std::to_string(c1));
        EXPECT_EQ(reporter_.LastOf(label::AvgC2), FloatToStrF(float(double(c2) / cd_.size()), ffFixed, 4, 2));
        EXPECT_EQ(reporter_.LastOf(label::CurPos), CdPositionText(cd_.back().LBA));
        EXPECT_EQ(reporter_.LastOf(label::Sampling), std::to_string(cd_.size()));
        EXPECT_EQ(reporter_.LastOf(label::Progress), FloatToStrF((cd_.back().LBA - 199500) * 100.0f / 1500, ffFixed, 3, 1));
    }
}

TEST_F(BlerCdScan, UnreadableZonesGiveMarkersAndErrors) {
    for (const CdDrive& cd : kCdDrives) {
        SCOPED_TRACE(cd.Drive);
        DiscModel disc = *DiscProfile("cdr");
        disc.Errors.Unreadable = {{200300, 200600, 0, 0}};
        Use(cd.Drive, disc);
        Run(Param(199500, 201000));
        EXPECT_EQ(Outcome(), EngineOutcome::Finished);
        EXPECT_EQ(reporter_.LastStatus(), "Done.");
        EXPECT_GE(Markers(cd_), 4);
        EXPECT_EQ(errors_.load(), Markers(cd_));
        for (size_t i = 1; i < cd_.size(); ++i) EXPECT_EQ(cd_[i].LBA - cd_[i - 1].LBA, 75) << i;
        for (const BlerSample& s : cd_) {
            if (s.LBA >= 200300 && s.LBA < 200600) {
                EXPECT_EQ(s.Count1, kUnreadableCount) << s.LBA;
            }
            if (s.Count1 == kUnreadableCount) {
                EXPECT_LT(s.LBA, 200600 + 75) << s.LBA;
            }
        }
        EXPECT_EQ(samples_.load() + Markers(cd_), static_cast<int>(cd_.size()));
    }
    // The reader says where it lost the data.
    EXPECT_TRUE(reporter_.SawStatus(" Unrecovered read error at LBA 30E3Ah 031100")) << reporter_.Statuses[2];
}

TEST_F(BlerCdScan, MultisessionGapsGiveEmptySamplesAndTheScanResumesAtSession2) {
    for (const CdDrive& cd : kCdDrives) {
        SCOPED_TRACE(cd.Drive);
        Use(cd.Drive, "cdr-multisession");
        Run(Param(99000, kSession2 + 1000));
        EXPECT_EQ(Thread().SessionCount, 2u);  // the open third session does not count
        std::vector<BlerSample> gap, after;
        for (const BlerSample& s : cd_) {
            if (s.LBA > 100000 - 90 && s.LBA <= kSession2) gap.push_back(s);
            if (s.LBA > kSession2) after.push_back(s);
        }
        ASSERT_GE(gap.size(), 150u);
        for (const BlerSample& s : gap) EXPECT_EQ(s.Count1 | s.Count2, 0) << s.LBA;
        for (size_t i = 1; i < gap.size(); ++i) EXPECT_EQ(gap[i].LBA - gap[i - 1].LBA, 75);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front().LBA, kSession2 + 75);
        EXPECT_EQ(after.front().Count1, 2);
        // Gap samples count neither as samples nor as errors.
        EXPECT_EQ(samples_.load(), static_cast<int>(cd_.size() - gap.size()));
        EXPECT_EQ(errors_.load(), 0);
        EXPECT_EQ(reporter_.LastStatus(), "Done.");
    }
}

TEST_F(BlerCdScan, StartInAGapOrPastTheLastSessionMoves) {
    struct {
        uint32_t Start;
        int32_t FirstSample;
    } cases[] = {{105000, kSession2}, {kSession2 + 60000, 75}};  // from 0, the first sample is due at 75
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Start);
        Use("dvdwriter", "cdr-multisession");
        StopAt({0xDF, 0x82, 0x05}, 1);  // after the first sample
        Run(Param(c.Start, c.Start + 1000));
        EXPECT_EQ(Thread().Prm.StartLBA, c.Start == 105000 ? uint32_t(kSession2) : 0u);
        ASSERT_EQ(cd_.size(), 1u);
        EXPECT_EQ(cd_.front().LBA, c.FirstSample);
        EXPECT_EQ(Outcome(), EngineOutcome::Cancelled);
    }
}

// A stop in each phase: the closing commands and the text that follow.
TEST_F(BlerCdScan, StopInEachPhase) {
    struct {
        const char* Drive;
        const char* Phase;
        SimMatch At;
        int Nth;
        int Closing;            // the last command
        std::string Last;       // the last status
    } cases[] = {
        // The drive's own scan has not begun during the warm-up: nothing to close, no text.
        {"dvdwriter", "warm-up", {0xBE}, 5, 0xBE, "Starting up drive ..."},
        {"dvdwriter", "settling", {0xDF, 0x97}, 3, kDf01Stop, "Cancelled."},
        {"dvdwriter", "scanning", {0xDF, 0x82, 0x09}, 40, kDf01Stop, "Cancelled."},
        {"dvdrom", "warm-up", {0xBE}, 5, kStopUnit, "Cancelled."},
        {"dvdrom", "scanning", {0xF3, 0x0E}, 40, kStopUnit, "Cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Drive) + " " + c.Phase);
        Use(c.Drive, "cdr");
        StopAt(c.At, c.Nth);
        Run(Param(1000, 200000));
        EXPECT_EQ(Tail(1), std::vector<int>{c.Closing});
        EXPECT_EQ(reporter_.LastStatus(), c.Last);
        EXPECT_EQ(Outcome(), EngineOutcome::Cancelled);
    }
}

TEST_F(BlerCdScan, PickupJumpsAndTheLeadIn) {
    // Positions the reader reports, relative to the start: the lead-in (skipped), a backward
    // move, a forward jump. Each jump is one error and a marker 75 sectors after the last sample.
    Use("dvdrom", "cdr");
    const int64_t s = 150000;
    drive_->Scan().Script = {-100, s, s + 75, s + 30, s + 150, s + 600};
    Run(Param(s, s + 1500));
    ASSERT_GE(cd_.size(), 6u);
    EXPECT_EQ(cd_[0].LBA, s);
    EXPECT_EQ(cd_[1].LBA, s + 75);
    EXPECT_EQ(cd_[2].LBA, s + 150);  // after the backward move
    EXPECT_EQ(cd_[2].Count1, kUnreadableCount);
    EXPECT_EQ(cd_[3].LBA, s + 225);  // the jump forward
    EXPECT_EQ(cd_[3].Count1, kUnreadableCount);
    EXPECT_EQ(errors_.load(), 2);
    EXPECT_TRUE(reporter_.SawStatus(Format("PUH Skipped at LBA %Xh , ignore 1 ECC block !", unsigned(s + 75))));
    EXPECT_EQ(reporter_.LastStatus(), "Done.");
}

// ---- Mended faults ----------------------------------------------------------------------------

TEST_F(BlerCdScan, SessionTableStaysInBoundsAndOrdered) {
    const auto multisession = [](std::vector<std::pair<uint32_t, uint32_t>> sessions) {
        DiscModel d = *DiscProfile("cdr-multisession");
        d.Tracks.clear();
        uint16_t n = 1;
        for (auto [start, size] : sessions) {
            TrackModel t;
            t.Number = t.Session = n++;
            t.Start = start;
            t.Size = size;
            d.Tracks.push_back(t);
        }
        // Open for one more session, so that the TOC tells each session's length.
        TrackModel open;
        open.Number = open.Session = n;
        open.Start = 300000;
        open.Size = 50000;
        open.Blank = true;
        d.Tracks.push_back(open);
        d.RecordedEnd = 300000;
        return d;
    };
    std::vector<std::pair<uint32_t, uint32_t>> many;
    for (uint32_t i = 0; i < 120; ++i) many.emplace_back(i * 2000, 1000);
    struct {
        const char* Name;
        DiscModel Disc;
        bool NoDiscInfo;
        std::vector<int32_t> Starts;
    } cases[] = {
        // A failed session count once gave 0 - 1 sessions and wrote far past the table.
        {"no session count", *DiscProfile("cdr-multisession"), true, {}},
        {"two sessions", *DiscProfile("cdr-multisession"), false, {0, kSession2}},
        {"unordered", multisession({{0, 1000}, {30000, 1000}, {20000, 1000}, {40000, 1000}}), false, {0, 30000, 40000}},
        {"overlapping", multisession({{0, 50000}, {40000, 1000}, {60000, 1000}}), false, {0, 60000}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Use("dvdwriter", c.Disc);
        if (c.NoDiscInfo) drive_->AddFault(SimFault::SenseAt(0x51, 1, 0x05, 0x24, 0x00).For(SimFault::kForever));
        BlerParam p = Param(0, 1000);
        BlerThread t(&p);
        t.ReadSessionTable();
        std::vector<int32_t> starts;
        for (uint32_t i = 0; i < t.SessionCount; ++i) starts.push_back(t.Sessions[i].StartLBA);
        EXPECT_EQ(starts, c.Starts);
    }
    // More than 100 sessions: at most 100 entries, each after the one before.
    Use("dvdwriter", multisession(many));
    BlerParam p = Param(0, 1000);
    BlerThread t(&p);
    t.ReadSessionTable();
    EXPECT_GT(t.SessionCount, 2u);
    EXPECT_LE(t.SessionCount, BlerThread::kMaxSessions);
    for (uint32_t i = 1; i < t.SessionCount; ++i) EXPECT_GT(t.Sessions[i].StartLBA, t.Sessions[i - 1].EndLBA);
}

TEST_F(BlerCdScan, UnreadableToTheEndOfTheRangeEnds) {
    // The error and skip paths once went on 75 sectors at a time past the end of the range
    // (and past the disc, where every seek fails) without ever ending.
    for (const CdDrive& cd : kCdDrives) {
        SCOPED_TRACE(cd.Drive);
        DiscModel disc = *DiscProfile("cdr");
        disc.Errors.Unreadable = {{200500, 250000, 0, 0}};
        Use(cd.Drive, disc);
        Run(Param(200000, 201000));
        EXPECT_EQ(reporter_.LastStatus(), "Done.");
        EXPECT_EQ(Outcome(), EngineOutcome::Finished);
        ASSERT_FALSE(cd_.empty());
        EXPECT_LT(cd_.back().LBA, 201000);
        EXPECT_GE(cd_.back().LBA + 75, 201000);
        EXPECT_EQ(cd_.back().Count1, kUnreadableCount);
    }
}

TEST_F(BlerCdScan, ErrorPathSeeksThatKeepFailingEndTheScan) {
    // Every seek after the first positions fails: the error path once retried without end and
    // without looking at a stop request.
    DiscModel disc = *DiscProfile("cdr");
    disc.Errors.Unreadable = {{200300, 200600, 0, 0}};
    Use("dvdwriter", disc);
    drive_->AddFault(SimFault::SenseAt(0xDF, 9, 0x05, 0x21, 0x00).On(0xA0).For(SimFault::kForever));
    Run(Param(200000, 201000));
    EXPECT_EQ(Outcome(), EngineOutcome::Failed);
    EXPECT_EQ(reporter_.Done->Cause, AtapiDevice::FormatSense(0x05, 0x21, 0x00));
    EXPECT_EQ(reporter_.LastStatus(), reporter_.Done->Cause);
    EXPECT_EQ(Tail(1), std::vector<int>{kDf01Stop});
    EXPECT_EQ(errors_.load(), 8);
}

TEST_F(BlerCdScan, AShortPositionAnswerIsAFailedPoll) {
    // Two bytes of the three: once read as 00:00:00 of the lead-in and polled again unnoticed.
    Use("dvdwriter", "cdr");
    drive_->AddFault(SimFault::ShortAnswerAt(0xDF, 20, 2).On(0x82, 0x09));
    Run(Param(150000, 152000));
    EXPECT_EQ(errors_.load(), 1);
    EXPECT_EQ(Markers(cd_), 1);
    for (size_t i = 1; i < cd_.size(); ++i) EXPECT_EQ(cd_[i].LBA - cd_[i - 1].LBA, 75) << i;
    EXPECT_EQ(reporter_.LastStatus(), "Done.");
}

TEST_F(BlerCdScan, FailuresAreNeverDone) {
    struct {
        const char* Name;
        const char* Drive;
        SimFault Fault;
        std::string Cause;  // what the status and the completion say
    } cases[] = {
        // Without CAP_SYS_RAWIO the kernel refuses the vendor commands on /dev/srN.
        {"vendor scan refused", "dvdwriter", SimFault::PlatformErrorAt(0xDF, 1, EPERM).On(0x01).For(SimFault::kForever),
         "CAP_SYS_RAWIO"},
        {"poll refused", "dvdrom", SimFault::PlatformErrorAt(0xF3, 1, EPERM).For(SimFault::kForever), "/dev/sgN"},
        {"poll times out", "dvdrom", SimFault::TimeOutAt(0xF3, 3), "did not answer in time"},
        {"poll with another sense", "dvdrom", SimFault::SenseAt(0xF3, 3, 0x02, 0x3A, 0x00), "023A00 MEDIUM NOT PRESENT"},
        {"settling refused", "dvdwriter", SimFault::SenseAt(0xDF, 2, 0x05, 0x24, 0x00).On(0x97), "052400"},
        {"poll cut short", "dvdrom", SimFault::ShortAnswerAt(0xF3, 3, 4), kShortAnswerText},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(c.Drive, "cdr");
        drive_->AddFault(c.Fault);
        Run(Param(1000, 20000));
        EXPECT_EQ(Outcome(), EngineOutcome::Failed);
        EXPECT_NE(reporter_.Done->Cause.find(c.Cause), std::string::npos) << reporter_.Done->Cause;
        EXPECT_EQ(reporter_.LastStatus(), reporter_.Done->Cause);
        EXPECT_FALSE(reporter_.SawStatus("Done."));
    }
}

}  // namespace
}  // namespace velkor

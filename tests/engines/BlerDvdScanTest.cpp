#include <cerrno>
#include <cstdint>

#include "engines/BlerScanFixture.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

constexpr uint32_t kLayer0 = 2086912;  // layer 0 of "dvd+r-dl-full"
constexpr int kStopUnit = 0x1B;

class BlerDvdScan : public BlerScanFixture {
protected:
    // A DVD writer that reads at one speed over the whole disc, so the speed asked for decides.
    void UseConstantSpeed(const char* disc) {
        DriveModel m = *DriveProfile("dvdwriter");
        m.Control.DvdRead = sim::SpeedProfile::Clv(21600.0);
        Use(m, *DiscProfile(disc));
        reporter_.Clear();
    }
    // A DVD+R with PI 4 and PIF 1 in every ECC block.
    DiscModel EvenDisc() {
        DiscModel d = *DiscProfile("dvd+r-closed");
        d.Errors = {4, 1, {}, {}, {}};
        return d;
    }
    BlerParam Sums(uint32_t start, uint32_t end, int16_t pipo, int16_t pi, int16_t po, float speed = 0) {
        BlerParam p = Param(start, end, speed);
        p.PIPOSum = pipo;
        p.PISum = pi;
        p.POSum = po;
        return p;
    }
    // Whether the scan sent READ DVD STRUCTURE after START UNIT: the dual-layer scan reads the
    // size of layer 0 there.
    bool ReadLayer0AfterStart() const {
        bool started = false;
        for (const SimCommand& c : drive_->Log()) {
            if (c.Cdb[0] == 0x1B && (c.Cdb[4] & 1)) started = true;
            if (started && c.Cdb[0] == 0xAD) return true;
        }
        return false;
    }
    // The SEEK(10) targets, in order.
    std::vector<uint32_t> Seeks() const {
        std::vector<uint32_t> out;
        for (const Cdb12& c : Sent(0x2B)) out.push_back(uint32_t(c[2]) << 24 | c[3] << 16 | c[4] << 8 | c[5]);
        return out;
    }
};

TEST_F(BlerDvdScan, DispatchByDiscFamilyLayersAndDrive) {
    struct {
        const char* Name;
        const char* Drive;
        const char* Disc;
        bool NoLayers;       // the layer queries fail
        SimMatch Poll;       // the scan's position poll
        bool Layer0Read;     // the dual-layer scan's own query
    } cases[] = {
        {"DVD single layer", "dvdwriter", "dvd+r-closed", false, {0xF3, 0x0E}, false},
        {"DVD dual layer", "dvdwriter", "dvd+r-dl-full", false, {0xF3, 0x0E}, true},
        {"DVD layer count 0", "dvdwriter", "dvd+r-closed", true, {0xF3, 0x0E}, true},
        {"CD on a DVD-ROM reader", "dvdrom", "cdr", false, {0xF3, 0x0E}, false},
        {"CD on a DF-command drive", "dvdwriter", "cdr", false, {0xDF, 0x82, 0x09}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(c.Drive, c.Disc);
        // The disc type reads the structure once, the layer count once more.
        if (c.NoLayers) drive_->AddFault(SimFault::SenseAt(0xAD, 2, 0x05, 0x24, 0x00).For(2));
        StopAt(c.Poll, 3);
        Run(Param(1000, 100000));
        EXPECT_EQ(Sent(c.Poll.Opcode, c.Poll.Byte1, c.Poll.Byte2).size(), 3u);
        EXPECT_EQ(ReadLayer0AfterStart(), c.Layer0Read);
        EXPECT_EQ(reporter_.LastStatus(), "Cancelled.");
        if (c.NoLayers) {
            // Without a layer-0 size the layer jump comes at once, to sector 16.
            const auto seeks = Seeks();
            EXPECT_NE(std::find(seeks.begin(), seeks.end(), 16u), seeks.end());
        }
    }
}

TEST_F(BlerDvdScan, SameAndDifferentSumsSpacing) {
    struct {
        int16_t PIPO, PI, PO;
        int PIStep, POStep;     // sectors between records (whole ECC blocks)
        int32_t PICount, POCount;
    } cases[] = {
        {2, 2, 2, 32, 32, 8, 2},    // same sums: one combined record every 2 blocks (28 sectors on)
        {1, 3, 8, 48, 128, 12, 8},  // PI every 44 sectors on, PIF every 126 on
        {1, 1, 8, 16, 128, 4, 8},   // a PI record at every new ECC block (12 sectors on)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PI * 100 + c.PO);
        Use("dvdwriter", EvenDisc());
        // At 2x every ECC block is polled at least once.
        Run(Sums(100000, 104000, c.PIPO, c.PI, c.PO, 2.0f));
        EXPECT_EQ(reporter_.LastStatus(), "Done.");
        if (c.PI == c.PO) {
            EXPECT_TRUE(pi_.empty() && po_.empty());
            ASSERT_GT(pipo_.size(), 100u);
            for (size_t i = 1; i < pipo_.size(); ++i) {
                EXPECT_EQ(pipo_[i].LBA - pipo_[i - 1].LBA, c.PIStep) << i;
                EXPECT_EQ(pipo_[i].Count1, c.PICount) << i;
                EXPECT_EQ(pipo_[i].Count2, c.POCount) << i;
            }
            continue;
        }
        EXPECT_TRUE(pipo_.empty());
        ASSERT_GT(pi_.size(), 20u);
        ASSERT_GT(po_.size(), 20u);
        for (size_t i = 1; i < pi_.size(); ++i) {
            EXPECT_EQ(pi_[i].LBA - pi_[i - 1].LBA, c.PIStep) << i;
            EXPECT_EQ(pi_[i].Count, c.PICount) << i;
        }
        for (size_t i = 1; i < po_.size(); ++i) {
            EXPECT_EQ(po_[i].LBA - po_[i - 1].LBA, c.POStep) << i;
            EXPECT_EQ(po_[i].Count, c.POCount) << i;
        }
    }
}

TEST_F(BlerDvdScan, CountLabelsAreWrittenEveryIntervalPlusOneSamplesAtEachSpeed) {
    struct {
        float Speed;  // X asked for; the drive reads at that speed
        int Factor;   // the refresh factor that speed gives
    } cases[] = {{4, 8}, {7, 12}, {10, 15}, {14, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Speed);
        UseConstantSpeed("dvd+r-closed");
        pipo_.clear();
        // The list's length at each hand-over tells how many samples lay between two writes.
        std::vector<size_t> lengths;
        reporter_.OnHandOver = [&] { lengths.push_back(pipo_.size()); };
        // PIPOSum 8: the interval is 8 / 8 * factor.
        Run(Sums(0, 120000, 8, 8, 8, c.Speed));
        std::vector<size_t> writes;
        for (const auto& l : reporter_.Labels)
            if (l.Name == label::TotC1) writes.push_back(lengths[l.HandOver - 1]);
        ASSERT_GE(writes.size(), 6u);
        // The last write is the final refresh; the two before it are regular.
        const size_t n = writes.size();
        EXPECT_EQ(writes[n - 2] - writes[n - 3], size_t(c.Factor + 1));
        EXPECT_EQ(Thread().PIPORefreshInterval, c.Factor);
        EXPECT_NEAR(Thread().SpeedKBs, c.Speed * 1350, c.Speed * 1350 * 0.03);
    }
}

TEST_F(BlerDvdScan, DualLayerJumpsOnceAndScansLayer1ToTheEnd) {
    Use("dvdwriter", "dvd+r-dl-full");
    Run(Param(kLayer0 - 4000, kLayer0 + 4000));
    EXPECT_EQ(reporter_.LastStatus(), "Done.");
    EXPECT_EQ(Outcome(), EngineOutcome::Finished);
    // The jump: DF 01 01, SEEK, READ(10) with FUA, SEEK, DF 01 00, all at layer 0's end + 16.
    std::vector<int> jump;
    bool in = false;
    for (const SimCommand& c : drive_->Log()) {
        if (c.Cdb[0] == 0xDF && c.Cdb[1] == 0x01) in = c.Cdb[2] == 1 || (jump.push_back(0xDF0100), false);
        if (in) {
            if (c.Cdb[0] == 0xDF) jump.push_back(0xDF0101);
            if (c.Cdb[0] == 0x2B || c.Cdb[0] == 0x28) {
                const uint32_t at = uint32_t(c.Cdb[2]) << 24 | c.Cdb[3] << 16 | c.Cdb[4] << 8 | c.Cdb[5];
                EXPECT_EQ(at, kLayer0 + 16);
                jump.push_back(c.Cdb[0] == 0x28 ? (c.Cdb[1] & 0x08 ? 0x2808 : 0x28) : 0x2B);
            }
        }
    }
    EXPECT_EQ(jump, (std::vector<int>{0xDF0101, 0x2B, 0x2808, 0x2B, 0xDF0100}));
    ASSERT_FALSE(pipo_.empty());
    EXPECT_GE(pipo_.back().LBA + 64, int32_t(kLayer0 + 4000));
    // On layer 1 the records follow each other closely up to the end.
    int32_t previous = -1;
    int onLayer1 = 0;
    for (const BlerSample& s : pipo_) {
        if (s.LBA <= int32_t(kLayer0)) continue;
        if (previous >= 0) {
            EXPECT_LE(s.LBA - previous, 64) << s.LBA;
        }
        previous = s.LBA;
        ++onLayer1;
    }
    EXPECT_GT(onLayer1, 50);
    for (const BlerSample& s : pipo_) EXPECT_NE(s.Count1, kUnreadableCount);
}

TEST_F(BlerDvdScan, StopInEachPhase) {
    struct {
        const char* Phase;
        SimMatch At;
        int Nth;
        bool FinalRefresh;
    } cases[] = {{"warm-up", {0x28}, 3, false}, {"scanning", {0xF3, 0x0E}, 200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Phase);
        Use("dvdwriter", "dvd+r-closed");
        StopAt(c.At, c.Nth);
        Run(Param(100000, 200000));
        EXPECT_EQ(Tail(1), std::vector<int>{kStopUnit});
        const std::vector<std::string> tail(reporter_.Statuses.end() - 2, reporter_.Statuses.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"Stoping drive ...", "Cancelled."}));
        EXPECT_EQ(Outcome(), EngineOutcome::Cancelled);
        // The final refresh writes the totals and the speed labels once more.
        EXPECT_EQ(!reporter_.TextsOf(label::TotC1).empty(), c.FinalRefresh);
        EXPECT_EQ(!reporter_.TextsOf(label::CurSpeedX).empty(), c.FinalRefresh);
    }
    // Speed refused while preparing: nothing more is sent.
    Use("dvdwriter", "dvd+r-closed");
    drive_->AddFault(SimFault::SenseAt(0xBB, 1, 0x05, 0x24, 0x00));
    Run(Param(100000, 200000));
    EXPECT_EQ(Tail(1), std::vector<int>{0xBB});
    EXPECT_EQ(Outcome(), EngineOutcome::Failed);
}

TEST_F(BlerDvdScan, ServoAndReadErrorsSkipOneEccBlockAndLeaveMarkers) {
    struct {
        const char* Disc;
        const char* Message;
    } cases[] = {{"dvd+r-closed", "Servo error 030900 after LBA "}, {"dvd+r-dl-full", "Servo error 030900 at LBA "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Disc);
        DiscModel disc = *DiscProfile(c.Disc);
        disc.Errors.PollSenses = {{100480, 100640, 0x03, 0x09, 0x00}};
        disc.Errors.Unreadable = {{101000, 101100, 0, 0}};
        Use("dvdwriter", disc);
        Run(Sums(100000, 102000, 1, 1, 1, 2.0f));
        EXPECT_EQ(reporter_.LastStatus(), "Done.");
        int markers = 0;
        for (const BlerSample& s : pipo_) {
            if (s.Count1 != kUnreadableCount) continue;
            ++markers;
            EXPECT_TRUE((s.LBA >= 100480 && s.LBA < 100640 + 16) || (s.LBA >= 101000 && s.LBA < 101100 + 16)) << s.LBA;
        }
        EXPECT_GE(markers, 10 + 6);
        EXPECT_EQ(errors_.load(), markers);
        bool servo = false, read = false;
        for (const std::string& s : reporter_.Statuses) {
            servo = servo || s.rfind(c.Message, 0) == 0;
            read = read || (s.rfind(" Unrecovered read error at LBA ", 0) == 0 && s.size() > 6 &&
                            s.compare(s.size() - 6, 6, "031100") == 0);
        }
        EXPECT_TRUE(servo);
        EXPECT_TRUE(read);
    }
}

TEST_F(BlerDvdScan, PickupMovingBackIsSkippedAndTheSameBlockCountsOnce) {
    Use("dvdwriter", EvenDisc());
    drive_->Scan().Script = {100000, 100016, 100016, 100020, 100032, 100008, 100064};
    StopAt({0xF3, 0x0E}, 7);
    Run(Sums(100000, 200000, 1, 1, 1));
    // 100016 and 100032 are new blocks; 100016 again and 100020 are not; 100008 moved back.
    ASSERT_EQ(pipo_.size(), 4u);
    EXPECT_EQ(pipo_[0].LBA, 100016);
    EXPECT_EQ(pipo_[0].Count1, 4);
    EXPECT_EQ(pipo_[1].LBA, 100032);
    EXPECT_EQ(pipo_[2].LBA, 100048);  // one block on from the last position: unreadable
    EXPECT_EQ(pipo_[2].Count1, kUnreadableCount);
    EXPECT_EQ(pipo_[3].LBA, 100064);
    EXPECT_EQ(pipo_[3].Count1, 4);
    EXPECT_EQ(errors_.load(), 1);
    EXPECT_TRUE(reporter_.SawStatus("PUH Skipped at LBA 186C0h , ignore 1 ECC block !"));
}

// ---- Mended faults ----------------------------------------------------------------------------

TEST_F(BlerDvdScan, UnreadableToTheEndOfTheRangeEnds) {
    // The error path once went on 16 sectors at a time past the end of the range without end.
    DiscModel disc = EvenDisc();
    disc.Errors.Unreadable = {{101000, 2200000, 0, 0}};
    Use("dvdwriter", disc);
    Run(Sums(100000, 102000, 1, 1, 1));
    EXPECT_EQ(reporter_.LastStatus(), "Done.");
    ASSERT_FALSE(pipo_.empty());
    EXPECT_LT(pipo_.back().LBA, 102000);
    EXPECT_EQ(pipo_.back().Count1, kUnreadableCount);
}

TEST_F(BlerDvdScan, DualLayerJumpsOnceEvenWithAnEndNear4G) {
    // Layer 0's size was once set to EndLBA + 1056 after the jump, which wraps for an end
    // near 2^32 and made the scan jump again at every poll.
    Use("dvdwriter", "dvd+r-dl-full");
    StopAt({0xF3, 0x0E}, 600);
    Run(Param(kLayer0 - 2000, 0xFFFFFF00u));
    EXPECT_EQ(Sent(0xDF, 0x01).size(), 2u);  // one DF 01 01 and one DF 01 00
    EXPECT_EQ(reporter_.LastStatus(), "Cancelled.");
}

TEST_F(BlerDvdScan, SumsBelowOneActAsOne) {
    Use("dvdwriter", EvenDisc());
    Run(Sums(100000, 101000, 0, 0, -4, 2.0f));
    EXPECT_EQ(reporter_.LastStatus(), "Done.");
    ASSERT_GT(pipo_.size(), 20u);  // the sums are equal: combined records, one per block
    for (size_t i = 1; i < pipo_.size(); ++i) EXPECT_EQ(pipo_[i].LBA - pipo_[i - 1].LBA, 16);
    // Intervals as for sums of 1 at the factor of 2x: 8 / 1 * 8.
    EXPECT_EQ(Thread().PIPORefreshInterval, 64);
    EXPECT_EQ(Thread().PIRefreshInterval, 64);
    EXPECT_EQ(Thread().PORefreshInterval, 64);
}

TEST_F(BlerDvdScan, AStopBeforeTheFirstSampleShowsNoNan) {
    Use("dvdwriter", EvenDisc());
    StopAt({0xF3, 0x0E}, 1);
    Run(Sums(100000, 200000, 1, 1, 1));
    EXPECT_TRUE(pipo_.empty());
    EXPECT_EQ(reporter_.LastOf(label::AvgC1), "0.00");
    EXPECT_EQ(reporter_.LastOf(label::AvgC2), "0.00");
}

TEST_F(BlerDvdScan, TotalsPass2To31) {
    // PI and PIF of 65535 in every block over 33000 blocks: beyond a signed 32-bit total.
    DiscModel disc = *DiscProfile("dvd+r-dl-full");
    disc.Errors = {65535, 65535, {}, {}, {}};
    Use("dvdwriter", disc);
    Run(Sums(0, 33000 * 16 + 32, 1, 1, 1, 3.0f));
    int64_t total = 0;
    for (const BlerSample& s : pipo_) total += s.Count1;
    EXPECT_GT(total, int64_t{INT32_MAX});
    EXPECT_EQ(Thread().TotPI, total);
    EXPECT_EQ(reporter_.LastOf(label::TotC1), std::to_string(Thread().TotPI));
    EXPECT_EQ(reporter_.LastOf(label::TotC2), std::to_string(Thread().TotPO));
}

TEST_F(BlerDvdScan, FailuresAreNeverDone) {
    struct {
        const char* Name;
        SimFault Fault;
        std::string Cause;
    } cases[] = {
        {"poll refused", SimFault::PlatformErrorAt(0xF3, 1, EPERM).For(SimFault::kForever), "CAP_SYS_RAWIO"},
        {"poll with another sense", SimFault::SenseAt(0xF3, 20, 0x02, 0x3A, 0x00), "023A00 MEDIUM NOT PRESENT"},
        {"poll cut short", SimFault::ShortAnswerAt(0xF3, 20, 5), kShortAnswerText},
        {"layer jump seek fails", SimFault::SenseAt(0x2B, 3, 0x05, 0x21, 0x00), "052100"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Use("dvdwriter", "dvd+r-dl-full");
        drive_->AddFault(c.Fault);
        Run(Param(kLayer0 - 2000, kLayer0 + 2000));
        EXPECT_EQ(Outcome(), EngineOutcome::Failed);
        EXPECT_NE(reporter_.Done->Cause.find(c.Cause), std::string::npos) << reporter_.Done->Cause;
        EXPECT_EQ(reporter_.LastStatus(), reporter_.Done->Cause);
        EXPECT_FALSE(reporter_.SawStatus("Done."));
        EXPECT_EQ(Tail(1), std::vector<int>{kStopUnit});
    }
}

}  // namespace
}  // namespace velkor

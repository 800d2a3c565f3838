// A disc-quality scan whose pickup stops before the end of the range (the range ends past the
// recorded area) ends by itself once the drive has not moved on for a while, and keeps what it
// measured.
#include <numeric>

#include "engines/BlerScanFixture.h"
#include "platform/Clock.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

constexpr uint32_t kLayer0 = 2086912;  // layer 0 of the dual-layer DVD+R profiles
constexpr int kStopUnit = 0x1B;
constexpr int kDf01Stop = 0xDF0101;

class BlerScanStall : public BlerScanFixture {};

DiscModel Recorded(const char* profile, uint32_t end) {
    DiscModel d = *DiscProfile(profile);
    d.RecordedEnd = end;
    return d;
}

TEST_F(BlerScanStall, APickupThatStopsBeforeTheEndOfTheRangeEndsTheScan) {
    struct {
        const char* Name;
        const char* Drive;
        DiscModel Disc;
        uint32_t Start, End;  // the range; the recorded area ends between them
        uint32_t RecordedEnd;
        SimMatch Poll;
        int Closing;
    } cases[] = {
        {"CD-R, drive with its own scan", "dvdwriter", *DiscProfile("cdr"), 247000, 260000, 250000, {0xDF, 0x82, 0x09},
         kDf01Stop},
        {"CD-R, DVD-ROM reader", "dvdrom", *DiscProfile("cdr"), 247000, 260000, 250000, {0xF3, 0x0E}, kStopUnit},
        {"DVD+R", "dvdwriter", *DiscProfile("dvd+r"), 990000, 1010000, 1000000, {0xF3, 0x0E}, kStopUnit},
        {"DVD+R DL, recorded into layer 1", "dvdwriter", Recorded("dvd+r-dl-full", kLayer0 + 6000), kLayer0 - 6000,
         kLayer0 + 20000, kLayer0 + 6000, {0xF3, 0x0E}, kStopUnit},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(c.Drive, c.Disc);
        // Drive time at the first poll after the last sample was taken.
        int64_t lastSampleNs = 0;
        size_t seen = 0;
        const SimDrive::Handler answer = drive_->HandlerFor(static_cast<uint8_t>(c.Poll.Opcode));
        drive_->Handle(static_cast<uint8_t>(c.Poll.Opcode), [&, answer](SimDrive& d, const ScsiRequest& r) {
            if (cd_.size() + pipo_.size() != seen) lastSampleNs = CurrentClock().Ticks();
            seen = cd_.size() + pipo_.size();
            return answer(d, r);
        });
        // Keeps a scan that never ends from hanging the test: it is stopped far beyond the limit.
        StopAt(c.Poll, 400000);
        Run(Param(c.Start, c.End));

        EXPECT_EQ(Outcome(), EngineOutcome::Failed);
        EXPECT_EQ(reporter_.Done->Cause, "The drive stopped moving through the disc.");
        EXPECT_EQ(reporter_.LastStatus(), reporter_.Done->Cause);
        EXPECT_FALSE(reporter_.SawStatus("Done."));
        EXPECT_EQ(Tail(1), std::vector<int>{c.Closing});
        // 30 s of drive time without a new place, then the closing command.
        const double stalled = double(drive_->Log().back().TimeNs - lastSampleNs) / 1e9;
        EXPECT_GE(stalled, 30.0);
        EXPECT_LT(stalled, 32.0);

        // What was measured up to the end of the recorded area is kept, and the totals are
        // those of the records.
        const bool cd = !cd_.empty();
        const BlerSampleList& list = cd ? cd_ : pipo_;
        ASSERT_GT(list.size(), 10u);
        EXPECT_GE(list.back().LBA + (cd ? 75 : 16), int32_t(c.RecordedEnd));
        EXPECT_LE(list.back().LBA, int32_t(c.RecordedEnd));
        const int64_t first = std::accumulate(list.begin(), list.end(), int64_t{0},
                                              [](int64_t t, const BlerSample& s) { return t + s.Count1; });
        EXPECT_EQ(reporter_.LastOf(label::TotC1), std::to_string(first));
        EXPECT_EQ(samples_.load(), static_cast<int>(list.size()));
        EXPECT_EQ(errors_.load(), 0);
    }
}

}  // namespace
}  // namespace velkor

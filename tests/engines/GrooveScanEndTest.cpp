// How far a scan follows a written recordable disc: the groove, which carries the ATIP/ADIP,
// runs to the lead-out written or not, so an ATIP/ADIP scan over the range Auto Detect measures
// (the raw size) ends there; a disc-quality scan on the same drive still stops where the data
// ends.
#include <algorithm>

#include "engines/AtipThread.h"
#include "engines/BlerScanFixture.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

class GrooveScanEnd : public BlerScanFixture {
protected:
    // An ATIP/ADIP reading scan of [start, end) at the drive's maximum speed.
    AtipSampleList AtipScan(uint32_t start, uint32_t end, RecordingReporter& reporter) {
        AtipSampleList list;
        AtipParam p;
        p.Device = device_.get();
        p.Reporter = &reporter;
        p.List = &list;
        p.StartLBA = start;
        p.EndLBA = end;
        AtipThread thread(&p);
        thread.Start();
        thread.WaitFor();
        return list;
    }
};

TEST_F(GrooveScanEnd, AtipAndAdipReadsRunToTheLeadOutAndQualityScansStopAtTheWrittenEnd) {
    constexpr uint32_t kCdLeadOut = 359849;  // 79:59:74
    constexpr uint32_t kDvdCapacity = 2295104;
    struct {
        const char* Drive;
        const char* Disc;
        uint32_t RawSize;      // what Auto Detect measures on the ATER/ADER page
        uint32_t WrittenEnd;
        uint8_t PeakPastEnd;   // the most errors the groove has past the written end
    } cases[] = {
        {"cdrw", "cdrw", kCdLeadOut, 120000, 40},
        {"combo", "cdrw-us32", kCdLeadOut, 120000, 40},
        {"dvdwriter", "cdr", kCdLeadOut, 250000, 40},
        {"dvdwriter", "dvd-r", kDvdCapacity, 1200000, 48},
        {"dvdwriter", "dvd+r-closed", kDvdCapacity, 2200000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Disc);
        Use(c.Drive, c.Disc);
        const bool dvd = DiscProfile(c.Disc)->IsDvd();
        const int32_t step = dvd ? 16 : 75;
        ASSERT_EQ(device_->GetCapacity(), c.RawSize);

        RecordingReporter atip;
        const AtipSampleList list = AtipScan(0, c.RawSize, atip);
        EXPECT_EQ(atip.LastStatus(), "Done.");
        ASSERT_TRUE(atip.Done);
        EXPECT_EQ(atip.Done->Outcome, EngineOutcome::Finished);
        ASSERT_FALSE(list.empty());
        EXPECT_GE(list.back().LBA + step, int32_t(c.RawSize));
        EXPECT_LE(list.back().LBA, int32_t(c.RawSize));
        int peak = 0;
        for (const AtipSample& s : list)
            if (s.LBA >= int32_t(c.WrittenEnd)) peak = std::max(peak, s.Errors);
        EXPECT_EQ(peak, c.PeakPastEnd);

        // The same drive, next: the quality scan over the written end to the raw size.
        Run(Param(c.WrittenEnd - 3000, c.RawSize));
        EXPECT_EQ(reporter_.Done->Cause, "The drive stopped moving through the disc.");
        const BlerSampleList& quality = dvd ? pipo_ : cd_;
        ASSERT_FALSE(quality.empty());
        EXPECT_GE(quality.back().LBA + step, int32_t(c.WrittenEnd));
        EXPECT_LE(quality.back().LBA, int32_t(c.WrittenEnd));
    }
}

}  // namespace
}  // namespace velkor

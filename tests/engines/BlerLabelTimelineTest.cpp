// What the BLER page shows over a scan: every label text in order, with how many records and
// samples existed when it was written. How the texts travel to the window (which hand-overs carry
// them) may change; this timeline must not. The expected digests were taken from the scans as
// they were when each label refresh was a hand-over of its own; those of the DVD scans since
// their final refresh adds no counts (it shows current counts of 0 and the records' totals).
#include <cstdint>
#include <string>
#include <vector>

#include "engines/BlerScanFixture.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

struct Timeline {
    size_t Writes = 0;
    uint64_t Digest = 14695981039346656037ull;  // FNV-1a over "name=text@records/samples;"
};

class BlerLabelTimeline : public BlerScanFixture {
protected:
    Timeline Record(const BlerParam& param) {
        struct Seen {
            size_t Records;
            int32_t Samples;
        };
        std::vector<Seen> atHandOver;
        reporter_.OnHandOver = [&] {
            atHandOver.push_back({cd_.size() + pipo_.size() + pi_.size() + po_.size(), samples_.load()});
        };
        Run(param);
        reporter_.OnHandOver = nullptr;
        Timeline t;
        for (const RecordingReporter::Label& l : reporter_.Labels) {
            const Seen& seen = atHandOver.at(static_cast<size_t>(l.HandOver - 1));
            const std::string entry =
                l.Name + "=" + l.Text + "@" + std::to_string(seen.Records) + "/" + std::to_string(seen.Samples) + ";";
            for (const char c : entry) t.Digest = (t.Digest ^ static_cast<uint8_t>(c)) * 1099511628211ull;
            ++t.Writes;
        }
        return t;
    }
    BlerParam Sums(uint32_t start, uint32_t end, int16_t pi, int16_t po) {
        BlerParam p = Param(start, end);
        p.PIPOSum = std::min(pi, po);
        p.PISum = pi;
        p.POSum = po;
        return p;
    }
};

TEST_F(BlerLabelTimeline, EachScanShowsTheSameTextsAtTheSameSamples) {
    // A dual-layer DVD across its layer jump, with a servo error and an unreadable stretch.
    DiscModel dl = *DiscProfile("dvd+r-dl-full");
    dl.Errors.PollSenses = {{2050000, 2050200, 0x03, 0x09, 0x00}};
    dl.Errors.Unreadable = {{2100000, 2100100, 0, 0}};
    // A single-layer DVD with a read error, sums apart and equal.
    DiscModel sl = *DiscProfile("dvd+r-closed");
    sl.Errors.PollSenses = {{60000, 60100, 0x03, 0x11, 0x05}};
    // A CD with an unreadable stretch, on a drive that scans by itself and on a DVD reader.
    DiscModel cd = *DiscProfile("cdr");
    cd.Errors.Unreadable = {{20000, 20300, 0, 0}};
    struct Case {
        const char* Name;
        const char* Drive;
        DiscModel Disc;
        uint32_t Start, End;
        int16_t PISum, POSum;
        Timeline Expected;
    };
    const Case cases[] = {
        {"dual layer 8/1", "dvdwriter", dl, 2000000, 2200000, 8, 1, {760, 0x2baea6f79c58ccafull}},
        {"single layer 8/1", "dvdwriter", sl, 0, 120000, 8, 1, {753, 0x8f97e3f07a391493ull}},
        {"single layer 4/4", "dvdwriter", sl, 0, 120000, 4, 4, {783, 0xf33a924aca1c8ca2ull}},
        {"CD, vendor scan", "cdrw", cd, 0, 40000, 1, 1, {5863, 0xa03e2d01fe8b59f3ull}},
        {"CD, DVD reader", "dvdrom", cd, 0, 40000, 1, 1, {5863, 0x342ecaba0d42e531ull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(c.Drive, c.Disc);
        const Timeline seen = Record(Sums(c.Start, c.End, c.PISum, c.POSum));
        EXPECT_EQ(reporter_.LastStatus(), "Done.");
        EXPECT_EQ(seen.Writes, c.Expected.Writes);
        EXPECT_EQ(seen.Digest, c.Expected.Digest) << std::hex << "0x" << seen.Digest;
    }
}

}  // namespace
}  // namespace velkor

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

class CapacityTest : public SimDriveFixture {
protected:
    // The named disc, changed by adjust first.
    void Use(const char* driveName, const char* discName, void (*adjust)(DiscModel&) = nullptr) {
        DiscModel disc = DiscNamed(discName);
        if (adjust) adjust(disc);
        SimDriveFixture::Use(DriveNamed(driveName), std::move(disc));
    }
};

constexpr uint32_t kCd80 = 359849;  // lead-out 79:59:74
constexpr uint32_t kDvd5 = 2295104;

// Each simulated disc in a DVD writer: its raw size, recorded size, free space, sessions,
// last track, next writable address, layer-0 size and the maximum speeds (kB/s).
TEST_F(CapacityTest, SimulatedDiscs) {
    struct Case {
        const char* disc;
        uint32_t capacity, size, free, sessions, firstTrack, lastTrack;
        bool closed;
        int32_t nwa;
        uint32_t layer0;
        double read, write;
    } cases[] = {
        {"none", 0, 0, 0, 0, 0, 0, false, -1, 0, 0, 0},
        {"cd-rom", 0, 296384, 0, 1, 1, 1, true, -1, 0, 9152, 0},  // a pressed CD has no lead-out time
        {"cdr-blank", kCd80, 0, kCd80, 1, 1, 1, false, 0, 0, 9152, 8448},
        {"cdr", kCd80, 249999, 0, 1, 1, 1, true, -1, 0, 9152, 8448},
        {"cdr-ritek", kCd80, 179999, 168449, 2, 2, 2, false, 191400, 0, 9152, 8448},
        {"cdr-multisession", kCd80, 161399, 191549, 3, 3, 3, false, 168300, 0, 9152, 8448},
        {"cdrw", kCd80, 119999, 0, 1, 1, 1, true, -1, 0, 9152, 8448},
        {"dvd-rom", 4148992, 4148991, 0, 1, 1, 1, true, -1, 2084960, 22160, 0},
        {"dvd-ram", 2236704, 2236703, 2236704, 1, 1, 1, true, -1, 0, 22160, 11080},
        {"dvd-r-blank", kDvd5, 0, kDvd5, 1, 1, 1, false, 0, 0, 22160, 11080},
        {"dvd-r", kDvd5, 1199999, 0, 1, 1, 1, true, -1, 0, 22160, 11080},
        {"dvd-rw", kDvd5, 2295103, kDvd5, 1, 1, 1, true, -1, 0, 22160, 11080},
        {"dvd-rw-packet", kDvd5, 399999, 1895104, 2, 2, 2, false, 400000, 0, 22160, 11080},
        {"dvd+rw", kDvd5, kDvd5, kDvd5, 1, 1, 1, true, -1, 0, 22160, 11080},
        {"dvd+r-blank", kDvd5, 0, kDvd5, 1, 1, 1, false, 0, 0, 22160, 11080},
        {"dvd+r", kDvd5, 999999, 1295104, 2, 2, 2, false, 1000000, 0, 22160, 11080},
        {"dvd+r-closed", kDvd5, 2199999, 0, 1, 1, 1, true, -1, 0, 22160, 11080},
        {"dvd+r-dl", 4173824, 0, 4173824, 1, 1, 1, false, 0, 2086912, 22160, 11080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc);
        Use("dvdwriter", c.disc);
        EXPECT_EQ(device_->GetCapacity(), c.capacity);
        EXPECT_EQ(device_->GetDiscSize(), c.size);
        EXPECT_EQ(device_->GetFreeBlocks(), c.free);
        EXPECT_EQ(device_->GetSessionCount(), c.sessions);
        EXPECT_EQ(device_->GetLastSessionFirstTrack(), c.firstTrack);
        EXPECT_EQ(device_->GetLastSessionLastTrack(), c.lastTrack);
        EXPECT_EQ(device_->IsLastSessionClosed(), c.closed);
        EXPECT_EQ(device_->GetLastTrackNWA(), c.nwa);
        EXPECT_EQ(device_->GetLayer0Size(true), c.layer0);  // a single layer has no layer-0 size
        EXPECT_EQ(device_->GetMaxReadSpeed(), c.read);
        EXPECT_EQ(device_->GetMaxWriteSpeed(), c.write);
    }
}

// A track the drive gives no valid next writable address (NWA_V clear) has none, whatever bytes
// 12-15 hold (0 would send a write to LBA 0); so has an answer that ends before the address.
TEST_F(CapacityTest, NoNextWritableAddressWithoutItsValidBitOrItsBytes) {
    struct Case {
        const char* name;
        const char* drive;
        const char* disc;
        uint32_t answered;  // bytes of the track information the drive sends; 0: all
        int32_t nwa;
    } cases[] = {
        {"a CD-R written to its end, not closed", "cdrw", "cdr-full-open", 0, -1},
        {"a DVD+R whose last track a cut burn damaged", "dvdwriter", "dvd+r-damaged", 0, -1},
        {"an open DVD+R", "dvdwriter", "dvd+r", 0, 1000000},
        {"an open DVD+R, the answer ends inside the address", "dvdwriter", "dvd+r", 14, -1},
        {"an open DVD+R, the answer ends before NWA_V", "dvdwriter", "dvd+r", 7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.drive, c.disc);
        if (c.answered) {
            drive_->Handle(0x52, [&c, next = drive_->HandlerFor(0x52)](SimDrive& d, const ScsiRequest& r) {
                SimAnswer a = next(d, r);
                a.Transferred = std::min(a.Transferred, c.answered);
                return a;
            });
        }
        EXPECT_EQ(device_->GetLastTrackNWA(), c.nwa);
        EXPECT_EQ(drive_->CountOf(0x52), 1);
    }
}

TEST_F(CapacityTest, TrackBoundsAndSessions) {
    Use("dvdwriter", "cdr-multisession");
    const uint32_t last = device_->GetLastTrackNumber();
    ASSERT_EQ(last, 3u);
    for (uint32_t n = 1; n <= last; ++n) {
        SCOPED_TRACE(n);
        const TrackModel& t = drive_->Disc().Tracks[n - 1];
        EXPECT_EQ(device_->GetTrackStart(n), t.Start);
        EXPECT_EQ(device_->GetTrackSize(n), t.Size);
    }
    EXPECT_EQ(device_->GetLastTrackSize(), drive_->Disc().Tracks.back().Size);
    EXPECT_EQ(device_->GetBlankTrack(), 3u);
    EXPECT_EQ(device_->GetNextWritableAddress(3), 168300);
    // Session starts from the full TOC; the first session's last track ends 11250 blocks
    // (lead-out and next lead-in) before the next program area.
    EXPECT_EQ(device_->GetSessionStart(1), 0u);
    EXPECT_EQ(device_->GetSessionStart(2), 111400u);
    EXPECT_EQ(device_->GetSessionLastTrackLength(1), 100000u);
    EXPECT_EQ(device_->GetSessionStart(4), 0u);
    EXPECT_EQ(device_->GetTrackStart(9), 0u);  // no such track
}

TEST_F(CapacityTest, OneAppendableSessionOnCd) {
    Use("dvdwriter", "cdr-ritek");
    EXPECT_EQ(device_->GetSessionLastTrackLength(1), 180000u);
    EXPECT_EQ(device_->GetCDFreeBlocks(), 168449u);
}

TEST_F(CapacityTest, QueriesThatSendNothing) {
    Use("dvdwriter", "dvd+r-dl");
    EXPECT_EQ(device_->GetLayer0Size(false), 0u);
    EXPECT_TRUE(drive_->Log().empty());

    Use("dvdwriter", "dvd+r-closed");  // complete: no track is read
    EXPECT_EQ(device_->GetNextWritableAddress(1), -1);
    EXPECT_EQ(drive_->CountOf(0x52), 0);

    Use("cdrom", "cd-rom");  // does not write CD-R: no GET PERFORMANCE
    EXPECT_EQ(device_->GetMaxWriteSpeed(), 0.0);
    EXPECT_EQ(drive_->CountOf(0xAC), 0);
}

TEST_F(CapacityTest, ReaderHasNoCapacity) {
    for (const char* disc : {"dvd-rom", "cdr", "dvd+r"}) {
        SCOPED_TRACE(disc);
        Use("dvdrom", disc);
        EXPECT_EQ(device_->GetCapacity(), 0u);
    }
}

TEST_F(CapacityTest, FormattedCapacity) {
    Use("dvdwriter", "cdrw-blank", [](DiscModel& d) { d.FormatDescriptorType = 1; });  // unformatted
    EXPECT_EQ(device_->GetFormattedCapacity(), device_->GetCurrentCapacity());
    EXPECT_EQ(device_->GetFormattedCapacity(), kCd80);
}

TEST_F(CapacityTest, FreeBlocksOfClosedAndCompleteDvdPlusR) {
    // Closed last session, disc still appendable: the capacity less the last track.
    Use("dvdwriter", "dvd+r", [](DiscModel& d) {
        d.LastSessionClosed = true;
        d.Tracks.pop_back();
    });
    EXPECT_EQ(device_->GetFreeBlocks(), kDvd5 - drive_->Disc().Tracks.back().Size);
    Use("dvdwriter", "dvd+r-closed");
    EXPECT_EQ(device_->GetFreeBlocks(), 0u);
}

// Failures give the failure value, never a wrapped block count.
TEST_F(CapacityTest, FailuresNeverWrap) {
    Use("dvdwriter", "cdr-blank");
    // Neither the ATIP nor the disc information: no lead-out, not 150 blocks before LBA 0.
    drive_->AddFault(SimFault::SenseAt(0x43, 1, 0x05, 0x24, 0x00));
    drive_->AddFault(SimFault::SenseAt(0x51, 1, 0x05, 0x24, 0x00));
    EXPECT_EQ(device_->GetCDLength(), 0u);

    // The open track's size is larger than the formatted capacity: no free space, not 4 GB.
    Use("dvdwriter", "dvd+r", [](DiscModel& d) {
        d.LastSessionClosed = true;
        d.Tracks.pop_back();
        d.Tracks.back().Size = d.Capacity + 10;
    });
    EXPECT_EQ(device_->GetFreeBlocks(), 0u);

    // A full TOC of the header alone holds no session.
    Use("dvdwriter", "cdr-ritek");
    drive_->AddFault(SimFault::ShortAnswerAt(0x43, 1, 4));  // the header alone
    EXPECT_EQ(device_->GetSessionLastTrackLength(1), 0u);
    drive_->AddFault(SimFault::ShortAnswerAt(0x43, 1, 4));
    EXPECT_EQ(device_->GetSessionStart(1), 0u);

    // The track count of a disc without an ATIP and without a blank track.
    Use("dvdwriter", "cd-rom");
    EXPECT_EQ(device_->GetTrackCount(), 0u);
    Use("dvdwriter", "cdr-blank");
    drive_->AddFault(SimFault::ShortAnswerAt(0x43, 1, 1));
    EXPECT_EQ(device_->GetTrackCount(), 0u);
}

// Random answers of random length: every result stays in its range, and the bytes past what the
// drive moved never count (random there or zero, the results are the same), so no query reads
// beyond an answer even where no sanitizer watches.
TEST_F(CapacityTest, GarbageAnswersStayInBounds) {
    struct Results {
        uint32_t capacity, size, free, sessionStart, lastLength, trackCount, layer0;
        double maxRead;
        int region;
        bool trayOpen;
        bool operator==(const Results&) const = default;
    };
    for (const char* disc : {"cdr-multisession", "dvd+r", "dvd-rw"}) {
        SCOPED_TRACE(disc);
        std::vector<Results> runs[2];
        for (bool zeroTail : {false, true}) {
            Use("dvdwriter", disc);
            SimFault garbage = SimFault::GarbageTimes(100000, 7);
            garbage.ZeroTail = zeroTail;
            drive_->AddFault(garbage);
            for (int i = 0; i < 50; ++i) {
                Results r{device_->GetCapacity(), device_->GetDiscSize(), device_->GetFreeBlocks(),
                          device_->GetSessionStart(1), device_->GetSessionLastTrackLength(2),
                          device_->GetTrackCount(), device_->GetLayer0Size(true), device_->GetMaxReadSpeed(),
                          device_->GetRegion(), device_->IsTrayOpen()};
                EXPECT_TRUE(std::isfinite(r.maxRead) && r.maxRead >= 0) << r.maxRead;
                EXPECT_TRUE(r.region >= -1 && r.region <= 8) << r.region;
                runs[zeroTail].push_back(r);
            }
        }
        EXPECT_TRUE(runs[0] == runs[1]);
    }
}

}  // namespace
}  // namespace velkor
